#include <tracks_db/tracks_db_AnalysisResult.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace tracks_db;

namespace
{
struct Heard : AnalysisResultListener
{
    void analysisResultChanged (AnalysisResult*, uint32_t bits) override { deliveries.push_back (bits); }
    std::vector<uint32_t> deliveries;
};

std::unique_ptr<juce::XmlElement> parse (const juce::String& text) { return juce::parseXML (text); }

const juce::XmlElement& child (const juce::XmlElement& e, const char* a, const char* b = nullptr)
{
    const auto* c = e.getChildByName (a);
    if (b != nullptr)
        c = c->getChildByName (b);
    return *c;
}
}

TEST (AnalysisResult, ANewResultsDocumentTexts)
{
    AnalysisResult result;
    auto xml = result.toXml();
    EXPECT_EQ (xml->getTagName(), "Analysis");
    const auto& info = child (*xml, "Info");
    EXPECT_EQ (info.getStringAttribute ("Tempo"), "0");
    EXPECT_EQ (info.getStringAttribute ("GainDb"), "NaN");
    EXPECT_EQ (info.getStringAttribute ("LengthSec"), "0");
    EXPECT_EQ (child (*xml, "Peak", "Info").getStringAttribute ("NumSamples"), "0");
    EXPECT_EQ (child (*xml, "Peak", "Info").getStringAttribute ("GrainMs"), "5");
    EXPECT_EQ (child (*xml, "Peak", "LeftBuffer").getStringAttribute ("Data"), "0.");
    EXPECT_EQ (child (*xml, "Peak", "RightBuffer").getStringAttribute ("Data"), "0.");
    EXPECT_NE (xml->getChildByName ("BeatGrid"), nullptr);
    juce::StringArray order;
    for (auto* c : xml->getChildIterator())
        order.add (c->getTagName());
    EXPECT_EQ (order.joinIntoString (","), "Info,Peak,BeatGrid");

    AnalysisResult back;
    EXPECT_TRUE (back.fromXml (*xml)) << "the empty grid's element reads";

    result.clear();
    EXPECT_EQ (child (*result.toXml(), "Peak", "Info").getStringAttribute ("GrainMs"), "0");

    result.setGainDb (-3.2f);
    result.setTempo (128.0);
    result.setLengthSeconds (245.5);
    xml = result.toXml();
    EXPECT_EQ (child (*xml, "Info").getStringAttribute ("GainDb"), "-3.20000005");
    EXPECT_EQ (child (*xml, "Info").getStringAttribute ("Tempo"), "128");
    EXPECT_EQ (child (*xml, "Info").getStringAttribute ("LengthSec"), "245.5");
    result.deliverPendingChanges();
}

TEST (AnalysisResult, DocumentsRoundTripIncludingTheLength)
{
    tandro::test::TempFolder folder;
    AnalysisResult result;
    const uint8_t left[] = { 0, 1, 2, 250, 255, 128, 7 };
    const uint8_t right[] = { 9, 8, 7, 6, 5, 4, 3 };
    result.setPeaks (left, right, 7, 10.0);
    result.setTempo (126.25);
    result.setGainDb (1.5f);
    result.setLengthSeconds (300.125);
    result.setBeatGrid (tracks::StraightBeatGrid (126.25, 100.0, 300125.0, 0.0));

    const auto file = folder.getChildFile ("Peak/Song.mp3.analysis");
    EXPECT_EQ (analysisDocument::save (file, result), "");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    AnalysisResult back;
    EXPECT_EQ (analysisDocument::load (file, back), "");
    EXPECT_EQ (back.getTempo(), 126.25);
    EXPECT_EQ (back.getGainDb(), 1.5f);
    EXPECT_EQ (back.getLengthSeconds(), 300.125) << "the length is read back";
    AnalysisPeaks peaks;
    back.copyPeaks (peaks);
    ASSERT_EQ (peaks.getCount(), 7);
    EXPECT_EQ (peaks.getGrainMs(), 10.0);
    EXPECT_EQ (peaks.getLeft(), std::vector<uint8_t> (left, left + 7));
    EXPECT_EQ (peaks.getRight(), std::vector<uint8_t> (right, right + 7));
    EXPECT_TRUE (back.hasBeatGrid());
    result.deliverPendingChanges();
    back.deliverPendingChanges();
}

TEST (AnalysisResult, MalformedDocumentsGiveErrorWithoutBigAllocations)
{
    tandro::test::TempFolder folder;
    const auto peak = [] (const char* count, const char* data)
    {
        return juce::String ("<Analysis><Info Tempo=\"120\"/><Peak><Info NumSamples=\"") + count
               + "\" GrainMs=\"5\"/><LeftBuffer Data=\"" + data + "\"/><RightBuffer Data=\"" + data + "\"/></Peak></Analysis>";
    };
    const struct { const char* what; juce::String text; } cases[] = {
        { "no Info", "<Analysis><Peak/></Analysis>" },
        { "another root", "<Analyse><Info Tempo=\"1\"/></Analyse>" },
        { "cut XML", "<Analysis><Info Tempo=\"120\"/><Peak><Info NumSa" },
        { "not XML", "\x01\x02 binary" },
        { "empty", "" },
        { "neither peaks nor grid", "<Analysis><Info Tempo=\"120\"/></Analysis>" },
        { "huge Data count", peak ("4", "4000000000.") },
        { "negative Data count", peak ("4", "-5.AAAA") },
        { "huge NumSamples", peak ("4000000000", "0.") },
        { "NumSamples above 2^25", peak ("33554433", "0.") },
        { "negative NumSamples", peak ("-1", "0.") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile ("bad.analysis");
        ASSERT_TRUE (file.replaceWithText (c.text));
        AnalysisResult result;
        result.setTempo (99.0);
        EXPECT_EQ (analysisDocument::load (file, result), "Error");
        EXPECT_EQ (result.getTempo(), 0.0) << "left cleared";
        EXPECT_FALSE (result.hasPeaks());
        EXPECT_EQ (file.loadFileAsString(), c.text) << "the file stays";
        result.deliverPendingChanges();
    }

    // Within bounds: short data give zeros for the missing bytes.
    AnalysisResult result;
    ASSERT_TRUE (result.fromXml (*parse (peak ("6", "6.AB"))));
    AnalysisPeaks peaks;
    result.copyPeaks (peaks);
    ASSERT_EQ (peaks.getCount(), 6);
    EXPECT_EQ (peaks.getLeft()[2], 0);
    EXPECT_EQ (peaks.getLeft()[5], 0);
    result.deliverPendingChanges();

    EXPECT_EQ (analysisDocument::load (folder.getChildFile ("missing.analysis"), result), "Error");
    result.deliverPendingChanges();
}

TEST (AnalysisResult, HostileDocumentsGiveErrorAndNothingElse)
{
    // A processing instruction inside text, and nesting that would run the
    // stack out: each is refused at once and the file stays as it was.
    tandro::test::TempFolder folder;
    const auto deep = "<Analysis AudioPath=\"/a.mp3\">" + juce::String::repeatedString ("<Peak>", 100'000);
    const struct { const char* what; juce::String text; } cases[] = {
        { "processing instruction in text",
          "<?xml version=\"1.0\"?>\n<Analysis AudioPath=\"/a.mp3\">x<?p?>y<Info Tempo=\"120\"/></Analysis>\n" },
        { "processing instruction before the root", "<?p?><Analysis AudioPath=\"/a.mp3\"><?q x?></Analysis>" },
        { "half a megabyte of nested elements", deep },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile ("hostile.analysis");
        ASSERT_TRUE (file.replaceWithText (c.text, false, false, "\n"));
        AnalysisDocument document (file, "/a.mp3");
        EXPECT_EQ (document.getLoadError(), "Error");
        EXPECT_EQ (document.getResult().getTempo(), 0.0);
        EXPECT_FALSE (document.getResult().hasPeaks());
        EXPECT_EQ (file.loadFileAsString(), c.text) << "the file stays";
    }
    EXPECT_EQ (AnalysisDocument::readAudioPath (folder.getChildFile ("hostile.analysis")), "") << "too deep to trust";
    ASSERT_TRUE (folder.getChildFile ("pi.analysis").replaceWithText ("<Analysis AudioPath=\"/b.mp3\">x<?p?>y</Analysis>"));
    EXPECT_EQ (AnalysisDocument::readAudioPath (folder.getChildFile ("pi.analysis")), "/b.mp3");
}

TEST (AnalysisResult, ChangesAreDeliveredOnceOnTheMainThread)
{
    AnalysisResult result;
    Heard heard;
    result.addListener (&heard);

    std::thread writer ([&]
    {
        result.setTempo (120.0);
        result.setTempo (121.0);
        const uint8_t bytes[] = { 1, 2 };
        result.setPeaks (bytes, bytes, 2, 5.0);
    });
    writer.join();
    EXPECT_TRUE (heard.deliveries.empty()) << "nothing on the writing thread";
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! heard.deliveries.empty(); }));
    ASSERT_TRUE (tandro::test::runPendingMessages (2, 5000));
    ASSERT_EQ (heard.deliveries.size(), 1u);
    EXPECT_EQ (heard.deliveries[0], AnalysisResult::tempoPart | AnalysisResult::peaksPart);

    result.setTempo (121.0); // same value: an update that delivers nothing
    result.deliverPendingChanges();
    EXPECT_EQ (heard.deliveries.size(), 1u);

    result.setGainDb (std::nanf ("")); // NaN over NaN marks again
    result.deliverPendingChanges();
    ASSERT_EQ (heard.deliveries.size(), 2u);
    EXPECT_EQ (heard.deliveries[1], (uint32_t) AnalysisResult::gainPart);
    result.removeListener (&heard);
}

TEST (AnalysisResult, MergeTakesOnlyWhatTheOtherHolds)
{
    AnalysisResult target;
    const uint8_t bytes[] = { 5, 6, 7 };
    target.setPeaks (bytes, bytes, 3, 5.0);
    target.setTempo (125.0);
    target.setGainDb (-1.0f);
    target.setBeatGrid (tracks::StraightBeatGrid (125.0, 0.0, 1000.0, 0.0));
    target.deliverPendingChanges();

    AnalysisResult other;
    other.setLengthSeconds (12.0);
    other.deliverPendingChanges();
    target.mergeFrom (other);
    EXPECT_EQ (target.getPendingChanges(), (uint32_t) AnalysisResult::lengthPart);
    EXPECT_EQ (target.getTempo(), 125.0);
    EXPECT_EQ (target.getGainDb(), -1.0f);
    EXPECT_TRUE (target.hasPeaks());
    EXPECT_TRUE (target.hasBeatGrid());
    target.deliverPendingChanges();

    target.copyFrom (other);
    EXPECT_EQ (target.getTempo(), 0.0);
    EXPECT_FALSE (target.hasGain());
    EXPECT_FALSE (target.hasPeaks());
    EXPECT_FALSE (target.hasBeatGrid());
    target.deliverPendingChanges();

    std::unique_ptr<AnalysisResult> copy (other.clone());
    EXPECT_EQ (copy->getLengthSeconds(), 12.0);
    EXPECT_EQ (copy->getPendingChanges(), 0u);
}

TEST (AnalysisResult, CopiesBothWaysAtOnceDoNotDeadlock)
{
    AnalysisResult a, b;
    a.setTempo (100.0);
    b.setTempo (140.0);
    std::thread one ([&] { for (int i = 0; i < 2000; ++i) a.copyFrom (b); });
    std::thread two ([&] { for (int i = 0; i < 2000; ++i) b.mergeFrom (a); });
    one.join();
    two.join();
    EXPECT_EQ (a.getTempo(), b.getTempo());
    a.deliverPendingChanges();
    b.deliverPendingChanges();
}

TEST (AnalysisPeaks, ExtractRangePadsWithZeros)
{
    AnalysisPeaks peaks;
    const uint8_t left[] = { 1, 2, 3, 4, 5 };
    const uint8_t right[] = { 6, 7, 8, 9, 10 };
    peaks.set (left, right, 5, 10.0);
    const struct { double start, length; std::vector<uint8_t> expected; } cases[] = {
        { 0.0, 50.0, { 1, 2, 3, 4, 5 } },
        { -20.0, 40.0, { 0, 0, 1, 2 } },
        { 30.0, 40.0, { 4, 5, 0, 0 } },
        { 10.0, 15.0, { 2, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        const auto part = peaks.extractRange (c.start, c.length, 44100.0);
        EXPECT_EQ (part.getGrainMs(), 10.0);
        EXPECT_EQ (part.getLeft(), c.expected);
    }
}
