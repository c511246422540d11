#include <media/media_InputStreamDataReader.h>

#include <gtest/gtest.h>

namespace
{
// A stream of ten bytes that refuses to move when told to.
class StubbornStream : public juce::MemoryInputStream
{
public:
    StubbornStream() : juce::MemoryInputStream ("0123456789", 10, true) {}
    bool setPosition (juce::int64 to) override { return refuse ? false : juce::MemoryInputStream::setPosition (to); }
    bool refuse = false;
};

TEST (InputStreamDataReader, answersItsTypesAndNeedsAStream)
{
    media::InputStreamDataReader reader;
    EXPECT_TRUE (reader.isTypeOf ("InputStreamDataReader"));
    EXPECT_TRUE (reader.isTypeOf ("DataReader"));
    EXPECT_FALSE (reader.isTypeOf ("Splitter"));
    const media::InputStreamReaderParams params (nullptr, false);
    EXPECT_TRUE (params.isTypeOf ("InputStreamReaderParams"));
    EXPECT_TRUE (params.isTypeOf ("DataReaderParams"));

    const media::DataReaderParams base;
    EXPECT_EQ (reader.init (nullptr), media::nullPointer);
    EXPECT_EQ (reader.init (&params), media::nullPointer);
    EXPECT_EQ (reader.init (&base), media::nullPointer);
    EXPECT_EQ (reader.reset(), media::nullPointer);
    EXPECT_EQ (reader.getSize(), 0);
    EXPECT_EQ (reader.getPosition(), 0);
    char byte = 0;
    int32_t size = 1;
    EXPECT_EQ (reader.getData (&byte, size), media::nullPointer);
    EXPECT_EQ (size, 0);
}

TEST (InputStreamDataReader, saysEndOfStreamOnlyForAShortReadFromTheEnd)
{
    auto* stream = new StubbornStream();
    media::InputStreamDataReader reader;
    const media::InputStreamReaderParams params (stream, true);
    ASSERT_EQ (reader.init (&params), media::ok);
    EXPECT_EQ (reader.getSize(), 10);

    char data[16] = {};
    int32_t size = 4;
    EXPECT_EQ (reader.getData (data, size), media::ok);
    EXPECT_EQ (size, 4);
    EXPECT_EQ (juce::String (data, 4), "0123");
    size = 16; // short, but it began before the end
    EXPECT_EQ (reader.getData (data, size), media::ok);
    EXPECT_EQ (size, 6);
    size = 1;
    EXPECT_EQ (reader.getData (data, size), media::endOfStream);
    EXPECT_EQ (size, 0);

    EXPECT_EQ (reader.setPosition (0.5), media::ok);
    EXPECT_EQ (reader.getPosition(), 5);
    EXPECT_EQ (reader.movePosition (-2), media::ok);
    EXPECT_EQ (reader.getPosition(), 3);
    EXPECT_EQ (reader.movePosition (-4), media::failed);
    size = 2;
    EXPECT_EQ (reader.cacheData (data, size, 4), media::ok);
    EXPECT_EQ (juce::String (data, 2), "78");
    EXPECT_EQ (reader.getPosition(), 3);
    EXPECT_EQ (reader.reset(), media::ok);
    EXPECT_EQ (reader.getPosition(), 0);

    // A stream that refuses to move.
    stream->refuse = true;
    EXPECT_EQ (reader.movePosition (3), media::failed);
    EXPECT_EQ (reader.setPosition (0.5), media::failed);
    EXPECT_EQ (reader.setPositionInBytes (7), media::failed);
    size = 2;
    EXPECT_EQ (reader.cacheData (data, size, 1), media::failed);
    EXPECT_EQ (reader.reset(), media::failed);
    EXPECT_EQ (reader.close(), media::ok); // deletes the stream it owns
    EXPECT_EQ (reader.getSize(), 0);
}
} // namespace
