// Every driver sample type through its output converter and back through its
// input converter: a ramp over the type's whole range comes back within one
// step of the type's resolution.

#include <druvo/device/pace_AsioSampleConverter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct TypeCase
{
    ASIOSampleType type;
    int bytes;
    int bits;         // bitsPerSample
    int resolution;   // the valid bits of a sample (a float step is 2^-(resolution - 1))
    int shift;
};

const TypeCase typeCases[] = {
    { ASIOSTInt16MSB, 2, 16, 16, 0 },   { ASIOSTInt24MSB, 3, 24, 24, 0 },   { ASIOSTInt32MSB, 4, 32, 24, 0 },
    { ASIOSTFloat32MSB, 4, 32, 24, 0 }, { ASIOSTFloat64MSB, 8, 64, 24, 0 }, { ASIOSTInt32MSB16, 4, 24, 16, 16 },
    { ASIOSTInt32MSB18, 4, 24, 18, 14 }, { ASIOSTInt32MSB20, 4, 24, 20, 12 }, { ASIOSTInt32MSB24, 4, 24, 24, 8 },
    { ASIOSTInt16LSB, 2, 16, 16, 0 },   { ASIOSTInt24LSB, 3, 24, 24, 0 },   { ASIOSTInt32LSB, 4, 32, 24, 0 },
    { ASIOSTFloat32LSB, 4, 32, 24, 0 }, { ASIOSTFloat64LSB, 8, 64, 24, 0 }, { ASIOSTInt32LSB16, 4, 24, 16, 16 },
    { ASIOSTInt32LSB18, 4, 24, 18, 14 }, { ASIOSTInt32LSB20, 4, 24, 20, 12 }, { ASIOSTInt32LSB24, 4, 24, 24, 8 },
};
} // namespace

TEST (AsioSampleConverter, EveryTypeRoundTripsARampWithinOneStep)
{
    constexpr int count = 1001;
    std::vector<float> ramp (count), back (count);
    for (int i = 0; i < count; ++i)
        ramp[static_cast<std::size_t> (i)] = -1.0f + 1.999f * static_cast<float> (i) / (count - 1);
    for (const auto& c : typeCases)
    {
        pace::AsioSampleConverter out, in;
        ASSERT_TRUE (out.setOutputType (c.type)) << c.type;
        ASSERT_TRUE (in.setInputType (c.type)) << c.type;
        EXPECT_EQ (out.shift, c.shift) << c.type;
        EXPECT_EQ (in.shift, c.shift) << c.type;
        EXPECT_EQ (pace::AsioSampleConverter::bitsPerSample (c.type), c.bits) << c.type;
        std::vector<unsigned char> driver (static_cast<std::size_t> (count * c.bytes) + 16, 0xee);
        out.convert (driver.data(), ramp.data(), count);
        EXPECT_EQ (driver[static_cast<std::size_t> (count * c.bytes)], 0xee) << "wrote past the end for " << c.type;
        in.convert (back.data(), driver.data(), count);
        const double step = std::ldexp (1.0, -(c.resolution - 1));
        for (int i = 0; i < count; ++i)
            ASSERT_NEAR (back[static_cast<std::size_t> (i)], ramp[static_cast<std::size_t> (i)], step)
                << "type " << c.type << " sample " << i;
    }
}

TEST (AsioSampleConverter, BytesGoInTheTypesOrder)
{
    struct Case
    {
        ASIOSampleType type;
        float value;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        { ASIOSTInt16LSB, 1.0f, { 0xff, 0x7f } },             { ASIOSTInt16MSB, 1.0f, { 0x7f, 0xff } },
        { ASIOSTInt24LSB, 0.5f, { 0x00, 0x00, 0x40 } },       { ASIOSTInt24MSB, 0.5f, { 0x40, 0x00, 0x00 } },
        { ASIOSTInt32LSB, 0.5f, { 0x00, 0x00, 0x00, 0x40 } }, { ASIOSTInt32MSB, 0.5f, { 0x40, 0x00, 0x00, 0x00 } },
        { ASIOSTInt32LSB16, 0.5f, { 0x00, 0x40, 0x00, 0x00 } }, { ASIOSTInt32MSB24, 0.5f, { 0x00, 0x40, 0x00, 0x00 } },
        { ASIOSTFloat32LSB, 0.5f, { 0x00, 0x00, 0x00, 0x3f } }, { ASIOSTFloat32MSB, 0.5f, { 0x3f, 0x00, 0x00, 0x00 } },
    };
    for (const auto& c : cases)
    {
        pace::AsioSampleConverter out;
        ASSERT_TRUE (out.setOutputType (c.type));
        std::vector<unsigned char> bytes (c.bytes.size());
        out.convert (bytes.data(), &c.value, 1);
        EXPECT_EQ (bytes, c.bytes) << c.type;
    }
}

TEST (AsioSampleConverter, OtherTypesHaveNoConverter)
{
    for (ASIOSampleType type : { 5, 6, 7, 12, 15, 21, 23, 28, 32, 64, -1 })
    {
        pace::AsioSampleConverter converter;
        EXPECT_FALSE (converter.setInputType (type)) << type;
        EXPECT_FALSE (converter.setOutputType (type)) << type;
        EXPECT_FALSE (converter.isValid());
        EXPECT_EQ (pace::AsioSampleConverter::bitsPerSample (type), -1) << type;
        float f = 0.25f;
        converter.convert (&f, &f, 1);  // nothing happens
        EXPECT_EQ (f, 0.25f);
    }
}
