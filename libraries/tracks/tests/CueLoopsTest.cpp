#include <tracks/tracks_CueLoop.h>
#include <tracks/tracks_CueLoops.h>

#include <stuff/stuff_MessagePack.h>

#include <lube/types/lube_ObjectType.h>
#include <lube/text/lube_StringTextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/types/lube_Value.h>
#include <lube/text/lube_ValueScanner.h>

#include <gtest/gtest.h>


namespace
{
using Bytes = std::vector<uint8_t>;
using tracks::CueLoop;
using tracks::CueLoops;

Bytes packed (const CueLoops& set)
{
    Bytes bytes;
    binary::ByteVectorOutput output (bytes);
    set.pack (output);
    return bytes;
}

/** A double as the MessagePack writer encodes it (its bytes are pinned by
    the stuff tests; the literal 1500.0 case is checked below too). */
Bytes doubleBytes (double value)
{
    Bytes bytes;
    binary::ByteVectorOutput output (bytes);
    binary::MessagePackWriter writer (output);
    writer.packDouble (value);
    return bytes;
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

bool unpackInto (CueLoops& set, const Bytes& bytes)
{
    binary::RawBytesInput input (bytes.data(), bytes.size());
    return set.unpack (input);
}

TEST (CueLoopsTest, SlotsNamesAndChanges)
{
    CueLoops set;
    EXPECT_FALSE (set.contains (3));
    double s = 7, e = 7;
    EXPECT_FALSE (set.getCueLoop (3, s, e));
    EXPECT_EQ (s, 7);

    EXPECT_TRUE (set.setCueLoop (3, 100.0, 200.0));
    EXPECT_FALSE (set.setCueLoop (3, 100.0 + 1e-17, 200.0 - 1e-17));
    EXPECT_TRUE (set.setCueLoop (3, 100.0, 250.0));
    EXPECT_TRUE (set.getCueLoop (3, s, e));
    EXPECT_EQ (e, 250.0);

    EXPECT_FALSE (set.setName (4, "x"));
    EXPECT_TRUE (set.setName (3, "abcdefghijklmnopqrst"));
    EXPECT_EQ (set.getName (3), "abcdefghijklmnop");
    EXPECT_FALSE (set.setName (3, "abcdefghijklmnop"));

    EXPECT_TRUE (set.remove (3));
    EXPECT_FALSE (set.remove (3));
    EXPECT_EQ (set.getName (3), "");
    EXPECT_EQ (set.getPresenceMask(), 0u);

    for (int bad : { -1, 25, 31, 32 })
    {
        SCOPED_TRACE (bad);
        EXPECT_FALSE (set.setCuePoint (bad, 1.0));
        EXPECT_FALSE (set.contains (bad));
        EXPECT_FALSE (set.remove (bad));
    }
    EXPECT_EQ (set.getPresenceMask(), 0u);
}

TEST (CueLoopsTest, PackedBytes)
{
    CueLoops empty;
    EXPECT_TRUE (packed (empty).empty());

    CueLoops cue;
    cue.setCuePoint (8, 1500.0);
    EXPECT_EQ (packed (cue), concat ({ { 0x91, 0x93, 0x08 }, doubleBytes (1500.0), doubleBytes (1500.0) }));
    EXPECT_EQ (doubleBytes (1500.0), Bytes ({ 0xcb, 0x40, 0x97, 0x70, 0, 0, 0, 0, 0 }));

    CueLoops named;
    named.setCueLoop (2, 10.0, 20.0);
    named.setName (2, "Drop");
    const auto bytes = packed (named);
    EXPECT_EQ (bytes, concat ({ { 0x91, 0x94, 0x02 }, doubleBytes (10.0), doubleBytes (20.0), { 0x94, 0x44, 0x72, 0x6f, 0x70 } }));

    CueLoops many;
    for (int i = 0; i < 16; ++i)
        many.setCuePoint (i, i * 10.0);
    const auto manyBytes = packed (many);
    EXPECT_EQ (Bytes (manyBytes.begin(), manyBytes.begin() + 3), Bytes ({ 0xdc, 0x00, 0x10 }));
}

TEST (CueLoopsTest, RoundTripOfAFullSet)
{
    CueLoops full;
    for (int i = 0; i < CueLoops::numSlots; ++i)
    {
        full.setCueLoop (i, i * 1000.5, i % 2 == 0 ? i * 1000.5 : i * 1000.5 + 250.0);
        if (i % 3 == 0)
            full.setName (i, juce::String::fromUTF8 ("Caf\xc3\xa9 ") + juce::String (i));
    }

    CueLoops back;
    ASSERT_TRUE (unpackInto (back, packed (full)));
    EXPECT_EQ (back, full);
    EXPECT_EQ (back.compare (full), 0);
    EXPECT_EQ (back.getName (3), juce::String::fromUTF8 ("Caf\xc3\xa9 3"));

    CueLoops none;
    EXPECT_TRUE (unpackInto (none, {}));
    EXPECT_EQ (none.getNumOccupied(), 0);
}

TEST (CueLoopsTest, FailedUnpacksKeepWhatWasRead)
{
    const auto slot = [] (uint8_t index) { return concat ({ { 0x93, index }, doubleBytes (1.0), doubleBytes (2.0) }); };
    const auto good = slot (1);

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool kept;
    };
    const Case cases[] = {
        { "index 25", concat ({ { 0x92 }, good, slot (25) }), true },
        { "five items", concat ({ { 0x92 }, good, { 0x95, 0x02 }, doubleBytes (1.0), doubleBytes (2.0), { 0x01, 0x01 } }), true },
        // A cut record never decodes as a whole, so nothing of it is read.
        { "cut input", concat ({ { 0x92 }, good, { 0x93, 0x02, 0xcb, 0x40 } }), false },
        { "not an array", { 0x05 }, false },
        { "integer as start", concat ({ { 0x91, 0x93, 0x01, 0x05 }, doubleBytes (2.0) }), false },
        { "two items", { 0x91, 0x92, 0x01, 0x02 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CueLoops set;
        EXPECT_FALSE (unpackInto (set, c.bytes));
        EXPECT_EQ (set.contains (1), c.kept);
    }
}

TEST (CueLoopsTest, LongStoredNamesAreCut)
{
    Bytes bytes = concat ({ { 0x91, 0x94, 0x00 }, doubleBytes (1.0), doubleBytes (1.0), { 0xdc, 0x00, 0xc8 } });
    for (int i = 0; i < 200; ++i)
        bytes.push_back ('a');

    CueLoops set;
    ASSERT_TRUE (unpackInto (set, bytes));
    EXPECT_EQ (set.getName (0).length(), CueLoops::maximumStoredNameBytes);
}

TEST (CueLoopsTest, CompareIsAConsistentOrder)
{
    CueLoops a, b, c;
    a.setCuePoint (1, 10.0);
    b.setCuePoint (1, 10.0);
    c.setCuePoint (1, 20.0);

    EXPECT_EQ (a.compare (a), 0);
    EXPECT_EQ (a.compare (b), 0);
    EXPECT_LT (a.compare (c), 0);
    EXPECT_GT (c.compare (a), 0);

    CueLoops more;
    more.setCuePoint (0, 1.0);
    more.setCuePoint (2, 1.0);
    EXPECT_LT (a.compare (more), 0);
    EXPECT_GT (more.compare (a), 0);

    b.setName (1, "x");
    EXPECT_NE (a.compare (b), 0);
    EXPECT_EQ (a.compare (b), -b.compare (a));

    CueLoop loop;
    EXPECT_FALSE (a.canCompare (loop));
    EXPECT_TRUE (a.canCompare (b));
}

TEST (CueLoopsTest, SharedThroughAValue)
{
    core::Ref<CueLoops> set (new CueLoops());
    const lube::Value value (lube::TypeTag<lube::ObjectRefType<CueLoops>>(), set);
    const lube::Value copy (value);
    set->setCuePoint (4, 99.0);
    auto* shared = dynamic_cast<CueLoops*> (copy.getObject());
    ASSERT_NE (shared, nullptr);
    EXPECT_TRUE (shared->contains (4));
}

TEST (CueLoopTest, TextsAndProperties)
{
    struct Case
    {
        double start, end;
        const char* text;
    };
    const Case cases[] = {
        { 83456.4, -1.0, "01:23:456" },
        { 83456.4, 90000.0, "L 01:23:456" },
        { 83456.4, 83456.4, "01:23:456" },
        { -1.0, -1.0, "--:--:---" },
        { 1001.0, -1.0, "00:01:001" },
        { 0.0, -1.0, "00:00:000" },
        { 6000000.0, -1.0, "100:00:000" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (CueLoop (c.start, c.end).toText(), c.text);
    }

    CueLoop loop (100.0, 200.0);
    EXPECT_TRUE (loop.isLoop());
    EXPECT_FALSE (CueLoop (100.0, -1.0).isLoop());
    EXPECT_FALSE (CueLoop (100.0, 100.0).isLoop());
    EXPECT_EQ (loop.getClassName(), "CueLoop");

    lube::Value v;
    ASSERT_TRUE (loop.getProperty ("inMs", v));
    EXPECT_EQ (v.getNumeric(), 100.0);
    ASSERT_TRUE (loop.getProperty ("outMs", v));
    EXPECT_EQ (v.getNumeric(), 200.0);
    EXPECT_FALSE (loop.getProperty ("start", v));
    EXPECT_TRUE (loop.writeProperty ("outMs", lube::Value (300.0)));
    EXPECT_FALSE (loop.writeProperty ("outMs", lube::Value ("text")));
    EXPECT_FALSE (loop.writeProperty ("end", lube::Value (1.0)));
    EXPECT_EQ (loop.getEnd(), 300.0);

    EXPECT_EQ (CueLoop (100.0, 100.05).compare (CueLoop (100.08, 100.0)), 0);
    EXPECT_EQ (CueLoop (100.0, 100.0).compare (CueLoop (100.2, 100.0)), 1);
    std::unique_ptr<CueLoop> clone (loop.clone());
    EXPECT_EQ (clone->compare (loop), 0);
}

TEST (CueLoopTest, TextFormReadsBack)
{
    const auto parse = [] (CueLoop& target, const juce::String& text) {
        lube::StringTextSource source (text, 0, -1);
        lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
        return target.parse (stream);
    };

    const CueLoop original (1500.5, -1.0);
    EXPECT_EQ (original.serialize(), "[1500.5,-1]");
    CueLoop read;
    ASSERT_TRUE (parse (read, original.serialize()));
    EXPECT_EQ (read.getStart(), 1500.5);
    EXPECT_EQ (read.getEnd(), -1.0);

    for (const char* bad : { "", "1500,2", "[1500;2]", "[1500,2", "[x,2]" })
    {
        SCOPED_TRACE (bad);
        CueLoop kept (7.0, 8.0);
        EXPECT_FALSE (parse (kept, bad));
        EXPECT_EQ (kept.getStart(), 7.0);
        EXPECT_EQ (kept.getEnd(), 8.0);
    }
}
}
