#include <tracks/tracks_Artwork.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tracks;

namespace
{
juce::File writePng (const juce::File& file, int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics (image).fillAll (juce::Colours::red);
    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    png.writeImageToStream (image, out);
    return file;
}

struct FixedExtractor : ArtworkExtractor
{
    explicit FixedExtractor (juce::Image i) : image (i) {}
    juce::Image extract (const juce::File&) override { return image; }
    juce::Image image;
};
}

TEST (Artwork, SmallPictureSizes)
{
    struct Case { int w, h, expectedW, expectedH; };
    const Case cases[] = { { 300, 150, 100, 50 }, { 150, 300, 50, 100 }, { 400, 400, 100, 100 }, { 1, 1000, 1, 100 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto size = getSmallArtworkSize (c.w, c.h);
        EXPECT_EQ (size, juce::Point<int> (c.expectedW, c.expectedH));
        const auto small = makeSmallArtwork (juce::Image (juce::Image::RGB, c.w, c.h, true));
        EXPECT_EQ (small->getImage().getWidth(), c.expectedW);
        EXPECT_EQ (small->getImage().getHeight(), c.expectedH);
    }
    EXPECT_FALSE (makeSmallArtwork ({})->hasImage());
    tandro::test::TempFolder folder;
    EXPECT_FALSE (readSmallArtwork (folder.getChildFile ("missing.mp3"))->hasImage());
}

TEST (Artwork, ComparedByImageIdentity)
{
    const juce::Image shared (juce::Image::RGB, 4, 4, true);
    const ArtworkObject a (shared), b (shared), c (juce::Image (juce::Image::RGB, 4, 4, true)), none1, none2;
    EXPECT_EQ (a.compare (b), 0);
    EXPECT_NE (a.compare (c), 0);
    EXPECT_EQ (a.compare (c), -c.compare (a));
    EXPECT_EQ (none1.compare (none2), 0);
    EXPECT_TRUE (a.canCompare (c));
    const lube::ImageObject plain (shared);
    EXPECT_FALSE (a.canCompare (plain));
    EXPECT_EQ (a.getClassName(), "ArtworkObject");
    std::unique_ptr<lube::ClonableObject> clone (a.clone());
    EXPECT_EQ (dynamic_cast<ArtworkObject*> (clone.get())->compare (a), 0);

    juce::MemoryBlock png;
    ASSERT_TRUE (a.writePng (png));
    EXPECT_EQ (ArtworkObject (png).getImage().getWidth(), 4);
    EXPECT_FALSE (ArtworkObject (juce::MemoryBlock ("junk!", 5)).hasImage());
}

TEST (Artwork, ExtractorsInOrderWithoutDuplicates)
{
    auto& registry = *ArtworkExtractors::getInstance();
    FixedExtractor empty ({}), first (juce::Image (juce::Image::RGB, 2, 2, true)), second (juce::Image (juce::Image::RGB, 3, 3, true));
    EXPECT_TRUE (registry.extract (juce::File ("/x.avi")).isNull());
    registry.add (&empty);
    registry.add (&first);
    registry.add (&first);
    registry.add (&second);
    EXPECT_EQ (registry.size(), 3);
    EXPECT_EQ (registry.extract (juce::File ("/x.avi")).getWidth(), 2);
    registry.remove (&first);
    EXPECT_EQ (registry.extract (juce::File ("/x.avi")).getWidth(), 3);
    registry.remove (&empty);
    registry.remove (&second);
    EXPECT_EQ (registry.size(), 0);
}

// The tagger's worker extracts while the message thread adds and removes an
// extractor (the video plug-in's at its attach and detach): no extraction
// reaches an extractor after its removal returned, and the list is never
// read while it changes.
TEST (Artwork, AnExtractorRemovedIsNeverCalledAgainWhileOthersExtract)
{
    struct WatchedExtractor final : ArtworkExtractor
    {
        juce::Image extract (const juce::File&) override
        {
            if (gone.load())
                ++callsAfterRemoval;
            ++calls;
            std::this_thread::yield();
            if (gone.load())
                ++callsAfterRemoval;
            return {};
        }
        std::atomic<bool> gone { true };
        std::atomic<int> calls { 0 }, callsAfterRemoval { 0 };
    };

    auto& registry = *ArtworkExtractors::getInstance();
    WatchedExtractor watched;
    FixedExtractor last (juce::Image (juce::Image::RGB, 2, 2, true));
    registry.add (&last);
    std::atomic<bool> stop { false };
    std::atomic<int> images { 0 };
    std::vector<std::thread> taggers;
    for (int t = 0; t < 3; ++t)
        taggers.emplace_back ([&]
        {
            while (! stop.load())
                if (registry.extract (juce::File ("/music/clip.mov")).getWidth() == 2)
                    ++images;
        });
    // On a loaded machine the rounds can all pass before a tagger has run
    // once: they go on (within a deadline) until one has had an image.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    for (int round = 0; round < 300 || (images.load() == 0 && juce::Time::getMillisecondCounter() < deadline); ++round)
    {
        watched.gone = false;
        registry.add (&watched);
        std::this_thread::yield();
        registry.remove (&watched);
        watched.gone = true;
        // Put back in front: the watched one is asked before the last.
        registry.remove (&last);
        registry.add (&last);
    }
    stop = true;
    for (auto& t : taggers)
        t.join();
    registry.remove (&last);
    EXPECT_EQ (watched.callsAfterRemoval.load(), 0);
    EXPECT_GT (images.load(), 0);
    EXPECT_EQ (registry.size(), 0);
}

TEST (ArtworkValueEditor, LoadsClearsAndRefuses)
{
    tandro::test::TempFolder folder;
    auto value = core::Ref<lube::Value> (new lube::Value (lube::Value::of<ArtworkType> (ArtworkRef (new ArtworkObject()))));
    ArtworkValueEditor editor;
    editor.setSize (140, 120);
    tandro::test::TestWindow window (editor);
    juce::StringArray failures;
    editor.onLoadFailure = [&] (const juce::String& title, const juce::String& message) { failures.add (title + "|" + message); };

    EXPECT_FALSE (editor.setValue (core::Ref<lube::Value> (new lube::Value (juce::String ("text")))));
    ASSERT_TRUE (editor.setValue (value));
    EXPECT_EQ (editor.getClearButton().getBounds(), juce::Rectangle<int> (116, 102, 24, 18));
    EXPECT_EQ (editor.getBrowseButton().getBounds(), juce::Rectangle<int> (87, 102, 24, 18));
    EXPECT_EQ (editor.getBrowseButton().getButtonText(), "...");
    EXPECT_EQ (editor.getClearButton().getButtonText(), "x");

    EXPECT_TRUE (editor.loadArtworkFile (writePng (folder.getChildFile ("wide.png"), 300, 150)));
    ASSERT_TRUE (value->is<ArtworkType>());
    EXPECT_EQ (value->get<ArtworkType>()->getImage().getWidth(), 100);
    EXPECT_EQ (value->get<ArtworkType>()->getImage().getHeight(), 100);
    tandro::test::saveSnapshot (editor);
    const auto* before = value->get<ArtworkType>();

    const auto text = folder.getChildFile ("fake.png");
    text.replaceWithText ("this is not a picture");
    EXPECT_FALSE (editor.loadArtworkFile (text));
    EXPECT_EQ (failures.joinIntoString (","), "Format not supported|The selected artwork can't be loaded.");
    EXPECT_EQ (value->get<ArtworkType>(), before);

    // The clear button stores an empty artwork object, not a void value.
    tandro::test::PeerInput (editor).click (editor.getClearButton().getBounds().getCentre());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! value->get<ArtworkType>()->hasImage(); }));
    EXPECT_TRUE (value->is<ArtworkType>());
    EXPECT_NE (value->get<ArtworkType>(), nullptr);
}

TEST (ArtworkValueEditor, DropsFromAnotherEditorAndImageFiles)
{
    tandro::test::TempFolder folder;
    auto source = core::Ref<lube::Value> (new lube::Value (lube::Value::of<ArtworkType> (ArtworkRef (new ArtworkObject (juce::Image (juce::Image::RGB, 10, 10, true))))));
    auto target = core::Ref<lube::Value> (new lube::Value (lube::Value::of<ArtworkType> (ArtworkRef (new ArtworkObject()))));
    juce::Component holder;
    holder.setSize (300, 120);
    ArtworkValueEditor from, to;
    holder.addAndMakeVisible (from);
    holder.addAndMakeVisible (to);
    from.setBounds (0, 0, 140, 120);
    to.setBounds (150, 0, 140, 120);
    tandro::test::TestWindow window (holder);
    ASSERT_TRUE (from.setValue (source));
    ASSERT_TRUE (to.setValue (target));

    juce::DragAndDropTarget::SourceDetails drag (juce::var ("artwork"), &from, { 20, 20 });
    EXPECT_TRUE (to.isInterestedInDragSource (drag));
    juce::DragAndDropTarget::SourceDetails self (juce::var ("artwork"), &to, { 20, 20 });
    EXPECT_FALSE (to.isInterestedInDragSource (self));
    to.itemDropped (drag);
    EXPECT_EQ (target->get<ArtworkType>(), source->get<ArtworkType>());

    // Dropped files: upper-case extensions are not taken; the last image stays.
    EXPECT_FALSE (to.isInterestedInFileDrag ({ folder.getChildFile ("cover.PNG").getFullPathName() }));
    const auto a = writePng (folder.getChildFile ("a.png"), 20, 20);
    const auto b = writePng (folder.getChildFile ("b.png"), 40, 30);
    EXPECT_TRUE (to.isInterestedInFileDrag ({ a.getFullPathName() }));
    to.filesDropped ({ a.getFullPathName(), b.getFullPathName() }, 5, 5);
    EXPECT_EQ (target->get<ArtworkType>()->getImage().getWidth(), 100);
}
