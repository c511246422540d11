#include <lube/objects/lube_EnumerablePopupMenuValueEditor.h>
#include <lube/objects/lube_ImageObject.h>
#include <lube/objects/lube_ImageValueEditor.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include "CountedTestType.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct EditorCounter : lube::ValueEditorListener
{
    void editFinished (lube::ValueEditor*) override { ++count; }
    int count = 0;
};

juce::File writePng (const juce::File& file, int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics (image).fillAll (juce::Colours::blue);
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
}

TEST (EnumerablePopupMenuValueEditor, AcceptsUpTo256ItemsAndAppliesChoices)
{
    lube::EnumerablePopupMenuValueEditor editor (60, 18);
    EXPECT_EQ (editor.getName(), "EnumerablePopupMenuValueEditor");
    EXPECT_TRUE (editor.setValue (core::Ref<lube::Value> (new lube::Value (lube::Value::of<CountedType<256>> (0)))));
    EXPECT_FALSE (editor.setValue (core::Ref<lube::Value> (new lube::Value (lube::Value::of<CountedType<257>> (0)))));
    EXPECT_FALSE (editor.setValue (core::Ref<lube::Value> (new lube::Value (juce::String ("text")))));

    auto value = core::Ref<lube::Value> (new lube::Value (lube::Value::of<CountedType<5>> (1)));
    ASSERT_TRUE (editor.setValue (value));
    EXPECT_EQ (editor.getNumMenuItems(), 5);
    EditorCounter counter;
    editor.addEditorListener (&counter);
    editor.menuClosed (0);      // dismissed
    editor.menuClosed (2);      // the current value: nobody hears
    EXPECT_EQ (counter.count, 0);
    editor.menuClosed (3);      // item index 2
    EXPECT_EQ (value->getItemIndex().get(), 2);
    EXPECT_EQ (counter.count, 1);
    editor.removeEditorListener (&counter);
}

TEST (EnumerablePopupMenuValueEditor, OpensOneMenuAndIgnoresTheRightButton)
{
    lube::EnumerablePopupMenuValueEditor editor (60, 18);
    editor.setSize (80, 20);
    tandro::test::TestWindow window (editor);
    ASSERT_TRUE (editor.setValue (core::Ref<lube::Value> (new lube::Value (lube::Value::of<CountedType<3>> (0)))));
    tandro::test::PeerInput input (editor);
    input.press ({ 10, 10 }, juce::ModifierKeys::rightButtonModifier);
    input.release ({ 10, 10 });
    EXPECT_FALSE (editor.isMenuShowing());
    editor.showMenu();
    EXPECT_TRUE (editor.isMenuShowing());
    editor.showMenu();
    EXPECT_TRUE (editor.isMenuShowing());
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.isMenuShowing(); }));
}

TEST (ImageObject, TextFormNamesAndNoArtwork)
{
    tandro::test::TempFolder folder;
    const auto file = writePng (folder.getChildFile ("a \"quoted\" name.png"), 8, 4);
    const lube::ImageObject object (file);
    EXPECT_EQ (object.getImage().getWidth(), 8);
    const auto text = object.serialize();
    EXPECT_TRUE (text.contains ("\\\"quoted\\\""));

    lube::ImageObject read;
    lube::StringTextSource source (text, 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    ASSERT_TRUE (read.parse (stream));
    EXPECT_EQ (read.getName(), file.getFullPathName());
    EXPECT_EQ (read.getImage().getHeight(), 4);

    lube::StringTextSource number ("12", 0, -1);
    lube::TokenStream numbers (&number, &lube::ValueScanner::getInstance());
    EXPECT_FALSE (read.parse (numbers));
    EXPECT_EQ (read.getName(), file.getFullPathName());

    // Equal names compare 0 whatever the images.
    const lube::ImageObject broken ("x", "abcd", 4);
    EXPECT_FALSE (broken.hasImage());
    EXPECT_EQ (broken.compare (lube::ImageObject ("x", "junkjunk", 8)), 0);
    juce::MemoryBlock png;
    EXPECT_FALSE (broken.writePng (png));

    juce::Image target (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (target);
        broken.paint (g, { 0, 0, 100, 40 }, lube::Style::getDefault());
    }
    EXPECT_EQ (target.getPixelAt (20, 1).getRed(), 0);      // black inside the square
    EXPECT_EQ (target.getPixelAt (20, 1).getAlpha(), 255);
    EXPECT_EQ (target.getPixelAt (0, 20).getRed(), 0xd3);   // the grey frame
    EXPECT_EQ (target.getPixelAt (60, 20).getAlpha(), 0);   // nothing beside the square
}

TEST (ImageValueEditor, TakesOnlyImageValuesAndLowerCaseImageFiles)
{
    tandro::test::TempFolder folder;
    lube::ImageValueEditor editor;
    editor.setSize (60, 60);
    tandro::test::TestWindow window (editor);
    EXPECT_FALSE (editor.setValue (core::Ref<lube::Value> (new lube::Value (juce::String ("x")))));
    auto value = core::Ref<lube::Value> (new lube::Value (lube::Value::of<lube::ImageObjectType> (core::Ref<lube::ImageObject> (new lube::ImageObject()))));
    ASSERT_TRUE (editor.setValue (value));

    EXPECT_TRUE (editor.isInterestedInFileDrag ({ "/p/cover.png" }));
    EXPECT_FALSE (editor.isInterestedInFileDrag ({ "/p/cover.PNG" }));
    EXPECT_FALSE (editor.isInterestedInFileDrag ({ "/p/cover.txt" }));
    const auto a = writePng (folder.getChildFile ("a.png"), 5, 5);
    const auto b = writePng (folder.getChildFile ("b.jpg"), 7, 7);
    editor.filesDropped ({ a.getFullPathName(), b.getFullPathName(), folder.getChildFile ("gone.png").getFullPathName() }, 1, 1);
    ASSERT_TRUE (value->is<lube::ImageObjectType>());
    EXPECT_EQ (value->get<lube::ImageObjectType>()->getName(), b.getFullPathName());
    tandro::test::saveSnapshot (editor);
}
