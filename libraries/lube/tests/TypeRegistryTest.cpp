#include <lube/types/lube_BoolType.h>
#include <lube/types/lube_BytesType.h>
#include <lube/objects/lube_ColourObject.h>
#include <lube/objects/lube_StringListObject.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_FileType.h>
#include <lube/types/lube_FloatType.h>
#include <lube/types/lube_IdType.h>
#include <lube/types/lube_IndexType.h>
#include <lube/types/lube_InputStreamType.h>
#include <lube/types/lube_Int16Type.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_Int8Type.h>
#include <lube/lube_Library.h>
#include <lube/objects/lube_ObjectFactory.h>
#include <lube/types/lube_PrettyBoolType.h>
#include <lube/objects/lube_PropertyNames.h>
#include <lube/types/lube_RelativeTimeMsecType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_AtomicStringType.h>
#include <lube/types/lube_CaseInsensitiveStringType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_TextType.h>
#include <lube/types/lube_WhitespaceInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <lube/text/lube_TextSource.h>
#include <lube/types/lube_TimeSecsType.h>
#include <lube/types/lube_TimeType.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/types/lube_Types.h>
#include <lube/types/lube_Uint16Type.h>
#include <lube/types/lube_Uint32Type.h>
#include <lube/types/lube_Uint64Type.h>
#include <lube/types/lube_Uint8Type.h>
#include <lube/types/lube_UndefinedType.h>
#include <lube/types/lube_Value.h>
#include <lube/text/lube_ValueScanner.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using lube::Value;

namespace
{
template <class T, class P>
Value make (P p)
{
    return Value (lube::TypeTag<T>(), p);
}

const char* const builtInNames[] = { "void", "bool", "uint8", "uint16", "uint32", "uint64", "int8", "int16",
                                     "int32", "int64", "float", "double", "Index", "Id", "String", "File",
                                     "InputStream", "RelativeTime", "RelativeTimeMsec", "Date", "Time",
                                     "TimeSecs", "SampleRate", "Bytes", "PrettyBool", "CaseInsensitiveString",
                                     "LimitedInsensitiveString", "WhiteSpaceInsensitiveString", "AtomicString",
                                     "Text", "LimitedText" };

struct RoundTrip
{
    std::function<Value()> make; // a value of the type, holding something else
    const char* text;
};

/** One text per registered type that must read and write back unchanged. */
std::map<juce::String, std::vector<RoundTrip>> roundTrips()
{
    std::map<juce::String, std::vector<RoundTrip>> m;
    m["bool"] = { { [] { return Value (false); }, "true" }, { [] { return Value (true); }, "false" } };
    m["uint8"] = { { [] { return make<lube::Uint8Type> ((uint8_t) 1); }, "200" } };
    m["uint16"] = { { [] { return make<lube::Uint16Type> ((uint16_t) 1); }, "65535" } };
    m["uint32"] = { { [] { return make<lube::Uint32Type> (1u); }, "4294967295" } };
    m["uint64"] = { { [] { return make<lube::Uint64Type> ((uint64_t) 1); }, "18446744073709551615" } };
    m["int8"] = { { [] { return make<lube::Int8Type> ((int8_t) 1); }, "-128" } };
    m["int16"] = { { [] { return make<lube::Int16Type> ((int16_t) 1); }, "-300" } };
    m["int32"] = { { [] { return Value (1); }, "-2147483648" } };
    m["int64"] = { { [] { return Value ((int64_t) 1); }, "9223372036854775807" } };
    m["float"] = { { [] { return make<lube::FloatType> (1.0f); }, "0.25" }, { [] { return make<lube::FloatType> (1.0f); }, "-0.5" }, { [] { return make<lube::FloatType> (1.0f); }, "3e9" } };
    m["double"] = { { [] { return Value (1.0); }, "1e-5" }, { [] { return Value (1.0); }, "-0.5" }, { [] { return Value (1.0); }, "123456789" }, { [] { return Value (1.0); }, "-1.5e-7" } };
    m["Index"] = { { [] { return make<lube::IndexType> (lube::Index (3)); }, "#5" }, { [] { return make<lube::IndexType> (lube::Index (3)); }, "#-1" } };
    m["Id"] = { { [] { return make<lube::IdType> (lube::Id (3)); }, "@5" }, { [] { return make<lube::IdType> (lube::Id (3)); }, "@18446744073709551615" } };
    m["String"] = { { [] { return Value ("x"); }, "abc" } };
    m["File"] = { { [] { return make<lube::FileType> (juce::File ("/tmp")); }, "\"/tmp/a folder/b \\\"c\\\".txt\"" } };
    m["RelativeTime"] = { { [] { return make<lube::RelativeTimeType> (1.0); }, "65.5" } };
    m["RelativeTimeMsec"] = { { [] { return make<lube::RelativeTimeMsecType> (1.0); }, "0.007" } };
    m["Date"] = { { [] { return make<lube::DateType> ((int64_t) 1); }, "1600000000000" } };
    m["Time"] = { { [] { return make<lube::TimeType> ((int64_t) 1); }, "-1" } };
    m["TimeSecs"] = { { [] { return make<lube::TimeSecsType> ((int64_t) 1); }, "1600000000123" } };
    m["SampleRate"] = { { [] { return make<lube::SampleRateType> (1.0); }, "44100" } };
    m["Bytes"] = { { [] { return make<lube::BytesType> ((int64_t) 1); }, "3000000000" } };
    m["PrettyBool"] = { { [] { return make<lube::PrettyBoolType> (false); }, "true" } };
    m["CaseInsensitiveString"] = { { [] { return make<lube::CaseInsensitiveStringType> (juce::String ("x")); }, "Abc" } };
    m["LimitedInsensitiveString"] = { { [] { return make<lube::LimitedInsensitiveStringType> (juce::String ("x")); }, "Abc" } };
    m["WhiteSpaceInsensitiveString"] = { { [] { return make<lube::WhitespaceInsensitiveStringType> (juce::String ("x")); }, "Abc" } };
    m["AtomicString"] = { { [] { return make<lube::AtomicStringType> (juce::String ("x")); }, "Abc" } };
    m["Text"] = { { [] { return make<lube::TextType> (juce::String ("x")); }, "Abc" } };
    m["LimitedText"] = { { [] { return make<lube::LimitedTextType> (juce::String ("x")); }, "Abc" } };
    return m;
}

bool parseWith (const lube::Type& type, lube::ValueData& data, const juce::String& text, int& nextKind)
{
    lube::StringTextSource source (text, 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    const bool ok = type.parse (data, stream);
    nextKind = stream.peek (1);
    return ok;
}
}

TEST (TypeRegistry, HoldsTheBuiltInsWithTheirIdsAndNames)
{
    auto* types = lube::Types::getInstance();
    ASSERT_NE (types, nullptr);
    ASSERT_GE (types->getTypes().size(), 31u);
    for (int id = 0; id <= 30; ++id)
    {
        SCOPED_TRACE (builtInNames[id]);
        const auto* type = types->getTypes()[(size_t) id];
        EXPECT_EQ (types->getType (lube::Id ((uint64_t) id)), type);
        EXPECT_EQ (types->getType (juce::String (builtInNames[id])), type);
        EXPECT_EQ (types->getName (type), builtInNames[id]);
        EXPECT_EQ (types->getId (type), lube::Id ((uint64_t) id));
    }
    EXPECT_EQ (types->getType ("WhiteSpaceInsensitiveString"), &lube::WhitespaceInsensitiveStringType::instance());
    EXPECT_EQ (types->getType ("void"), &lube::UndefinedType::instance());
    EXPECT_EQ (types->getType ("double"), &lube::DoubleType::instance());
    EXPECT_EQ (types->getType ("Date"), &lube::DateType::instance());
    EXPECT_EQ (types->getType ("nonsense"), nullptr);
    EXPECT_EQ (types->getType (lube::Id (31)), nullptr);
    EXPECT_EQ (types->getName (&lube::Uint8Type::instance()), "uint8");
}

TEST (TypeRegistry, EveryRegisteredTypeReadsBackWhatItWrites)
{
    auto* types = lube::Types::getInstance();
    ASSERT_NE (types, nullptr);
    const auto table = roundTrips();

    for (const auto* type : types->getTypes())
    {
        const auto name = types->getName (type);
        SCOPED_TRACE (name);
        if (name == "void" || name == "InputStream")
            continue; // never read from text

        auto it = table.find (name);
        ASSERT_NE (it, table.end()) << "no round trip for " << name;
        for (const auto& c : it->second)
        {
            SCOPED_TRACE (c.text);
            auto v = c.make();
            ASSERT_EQ (&v.getType(), type);
            ASSERT_TRUE (v.parseText (c.text));
            EXPECT_EQ (v.serialize(), c.text);
            auto again = c.make();
            ASSERT_TRUE (again.parseText (v.serialize()));
            EXPECT_EQ (again.serialize(), v.serialize());
        }
    }
}

TEST (TypeRegistry, VoidAndInputStreamHaveNoReadableText)
{
    lube::Value v;
    EXPECT_FALSE (v.parseText ("?"));
    auto stream = lube::Value (lube::TypeTag<lube::InputStreamType>(), lube::InputStreamType::share (new juce::MemoryInputStream ("abc", 3, false)));
    EXPECT_FALSE (stream.isSerializable());
    EXPECT_EQ (stream.serialize(), "");
    EXPECT_FALSE (stream.isPrettyPrintable());
    lube::Value copy (stream);
    EXPECT_EQ (copy.get<lube::InputStreamType>(), stream.get<lube::InputStreamType>());
}

TEST (TypeRegistry, IndexAndIdTexts)
{
    EXPECT_EQ (make<lube::IndexType> (lube::Index (5)).serialize(), "#5");
    EXPECT_EQ (make<lube::IdType> (lube::Id (5)).serialize(), "@5");
    EXPECT_FALSE (make<lube::IndexType> (lube::Index (5)).isPrettyPrintable());
    EXPECT_EQ (make<lube::IdType> (lube::Id (5)).getPresentationText(), "");

    lube::ValueData data;
    int next = 0;
    EXPECT_FALSE (parseWith (lube::IndexType::instance(), data, "#x", next));
    EXPECT_EQ (next, lube::ValueScanner::Identifier); // the "#" is taken
    EXPECT_FALSE (parseWith (lube::IdType::instance(), data, "@-1", next));
    EXPECT_FALSE (parseWith (lube::IndexType::instance(), data, "5", next));
    EXPECT_EQ (next, lube::ValueScanner::IntegerNumber); // nothing taken

    EXPECT_LT (make<lube::IndexType> (lube::Index (-1)), make<lube::IndexType> (lube::Index (0)));
    EXPECT_GT (make<lube::IdType> (lube::Id (~0ull)), make<lube::IdType> (lube::Id (1)));
}

TEST (TypeRegistry, FloatAndDoubleTokens)
{
    lube::ValueData data;
    int next = 0;
    EXPECT_TRUE (parseWith (lube::FloatType::instance(), data, "1.5", next));
    EXPECT_EQ (data.getFloat(), 1.5f);
    EXPECT_TRUE (parseWith (lube::DoubleType::instance(), data, "1", next));
    EXPECT_EQ (data.getDouble(), 1.0);
    EXPECT_TRUE (parseWith (lube::DoubleType::instance(), data, "1.5, 2", next));
    EXPECT_EQ (next, lube::ValueScanner::Comma);
    EXPECT_FALSE (parseWith (lube::DoubleType::instance(), data, "\"1\"", next));
    EXPECT_EQ (next, lube::ValueScanner::String); // nothing taken
}

TEST (TypeRegistry, FilePathsWithBlanksReadBack)
{
    auto v = make<lube::FileType> (juce::File ("/tmp/with blank/and\\back \"quote\".txt"));
    const auto text = v.serialize();
    EXPECT_EQ (text, "\"/tmp/with blank/and\\\\back \\\"quote\\\".txt\"");
    auto w = make<lube::FileType> (juce::File ("/"));
    ASSERT_TRUE (w.parseText (text));
    EXPECT_EQ (w.get<lube::FileType>().getFullPathName(), "/tmp/with blank/and\\back \"quote\".txt");
    EXPECT_FALSE (v.isComparable());
    EXPECT_FALSE (v.isPrettyPrintable());
}

TEST (TypeRegistry, BoolIsEnumerableAndLogic)
{
    Value v (false);
    EXPECT_EQ (v.getNumItems(), lube::Index (2));
    EXPECT_EQ (v.getItemIndex(), lube::Index (0));
    v.setItemIndex (lube::Index (5));
    EXPECT_TRUE (v.getLogic());
    EXPECT_EQ (v.getItemIndex(), lube::Index (1));
    v.setItemIndex (lube::Index (0));
    EXPECT_FALSE (v.getLogic());
    v.setLogic (true);
    EXPECT_EQ (v.getPresentationText(), "true");
    EXPECT_LT (Value (false), Value (true));
    EXPECT_FALSE (v.parseText ("1"));
}

TEST (TypeRegistry, SecondRegistrationUnderANameReplacesOnlyTheName)
{
    auto* types = lube::Types::getInstance();
    ASSERT_NE (types, nullptr);
    const auto count = types->getTypes().size();
    const auto* bytes = &lube::BytesType::instance();
    types->add (bytes, "uint8", lube::Id (2999));
    EXPECT_EQ (types->getTypes().size(), count + 1);
    EXPECT_EQ (types->getType ("uint8"), bytes);
    EXPECT_EQ (types->getName (&lube::Uint8Type::instance()), "uint8");
    EXPECT_EQ (types->getId (&lube::Uint8Type::instance()), lube::Id (2));
    EXPECT_EQ (types->getType (lube::Id (2)), &lube::Uint8Type::instance());
    // put the name back for the other tests
    types->add (&lube::Uint8Type::instance(), "uint8", lube::Id (2));
    types->add (bytes, "Bytes", lube::Id (23));
}

namespace
{
/** Starts and ends the library; the exit code says what went wrong (0: nothing). */
int startAndEnd()
{
    lube::initialise();
    lube::PropertyNames::getInstance()->add ("title", lube::Id (1));
    if (lube::Types::getInstance() == nullptr || lube::ObjectFactory::getInstance() == nullptr)
        return 1;

    std::vector<std::string> keys;
    lube::ObjectFactory::getInstance()->getKeys (keys);
    const std::vector<std::string> expected { "Colour", "ColourPalette", "ExampleStringList", "StringArray" };
    if (keys != expected)
        return 2;

    std::unique_ptr<lube::ClonableObject> white (lube::ObjectFactory::getInstance()->create ("Colour"));
    auto* colour = dynamic_cast<lube::ColourObject*> (white.get());
    std::unique_ptr<lube::ClonableObject> example (lube::ObjectFactory::getInstance()->create ("ExampleStringList"));
    auto* list = dynamic_cast<lube::StringListObject*> (example.get());
    if (colour == nullptr || colour->getColour().getARGB() != 0xffffffff || list == nullptr || list->serialize() != "foo, bar, baz")
        return 3;

    lube::shutdown();
    if (lube::Types::getInstance() != nullptr || lube::ObjectFactory::getInstance() != nullptr)
        return 4;
    if (lube::getPropertyId ("title").isValid())
        return 5;
    return 0;
}
}

TEST (TypeRegistryDeathTest, ShutdownDeletesTheRegistriesForGood)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::exit (startAndEnd()), ::testing::ExitedWithCode (0), "");
}
