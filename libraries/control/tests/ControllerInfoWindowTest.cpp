#include <control/control_ControllerInfoWindow.h>
#include <control/control_ControllerList.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace control;

namespace
{
juce::Image filledImage (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

void writeImage (const juce::File& file, juce::ImageFileFormat& format, const juce::Image& image)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (format.writeImageToStream (image, out));
}

ControllerInfo someInfo()
{
    ControllerInfo info;
    info.setProperty (ControllerInfo::model, "Pad");
    info.setProperty (ControllerInfo::manufacturer, "Maker");
    info.setProperty (ControllerInfo::version, "1.0");
    info.setProperty (ControllerInfo::publisher, "Me");
    return info;
}

/** Answers the info windows that open while it exists. */
struct ScopedAnswer
{
    explicit ScopedAnswer (ControllerInfoWindow::ModalRunner runner) : previous (ControllerInfoWindow::setModalRunner (std::move (runner))) {}
    ~ScopedAnswer() { ControllerInfoWindow::setModalRunner (std::move (previous)); }
    ControllerInfoWindow::ModalRunner previous;
};

/** Types into a field and presses a key there, as a user does, through the
    window's modal loop (the key reaches the window's buttons). */
int typeAndPress (ControllerInfoWindow& window, int field, const juce::String& text, const juce::KeyPress& key)
{
    auto& editor = window.getEditor().getPropertyEditor (field)->getTextEditor();
    editor.setText (text, true);
    juce::MessageManager::callAsync ([&editor, key] {
        juce::Component* c = &editor;
        while (c != nullptr && ! c->keyPressed (key))
            c = c->getParentComponent();
    });
    return window.runModalLoop();
}

struct EditInfo : ::testing::Test
{
    core::Ref<Controller> custom()
    {
        auto controller = core::Ref<Controller> (new CustomController (folder.getChildFile ("7.mappings"), 0));
        controller->getDocument()->setControllerInfo (&original);
        return controller;
    }
    tandro::test::TempFolder folder;
    ControllerInfo original = someInfo();
};

struct CountingListener : ControllerListBaseListener
{
    void listChanged (ControllerListBase*) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (ControllerInfoWindow, ShowsTheFourBasicPropertiesAndTheIconOverACopy)
{
    const auto info = someInfo();
    ControllerInfoWindow window (&info);
    EXPECT_EQ (window.getName(), "Controller Info");
    auto& editor = window.getEditor();
    ASSERT_EQ (editor.getNumPropertyEditors(), 4);
    const char* labels[] = { "Model:", "Manufacturer:", "Version:", "Publisher:" };
    for (int i = 0; i < 4; ++i)
    {
        auto* property = editor.getPropertyEditor (i);
        EXPECT_EQ (property->getLabel().getText(), labels[i]);
        EXPECT_EQ (property->getLabel().getName(), "controllerPropertyLabel");
        EXPECT_EQ (property->getTextEditor().getName(), "controllerPropertyEditor");
        EXPECT_EQ (property->getTextEditor().getText(), info.getProperty (i));
    }
    // The copy is edited, never the caller's info.
    editor.getPropertyEditor (0)->getTextEditor().setText ("Pad Two", true);
    EXPECT_EQ (window.getInfo()->getProperty (0), "Pad Two");
    EXPECT_EQ (info.getProperty (0), "Pad");
    // An empty model is accepted as it stands.
    editor.getPropertyEditor (0)->getTextEditor().setText ({}, true);
    EXPECT_EQ (window.getInfo()->getProperty (0), "");
}

TEST (ControllerInfoWindow, ReturnConfirmsAndEscapeCancelsFromATextField)
{
    const auto info = someInfo();
    {
        ControllerInfoWindow window (&info);
        window.setVisible (true);
        EXPECT_EQ (typeAndPress (window, 1, "Another Maker", juce::KeyPress (juce::KeyPress::returnKey)), 1);
        EXPECT_EQ (window.getInfo()->getProperty (1), "Another Maker");
    }
    {
        ControllerInfoWindow window (&info);
        window.setVisible (true);
        EXPECT_EQ (typeAndPress (window, 2, "9.9", juce::KeyPress (juce::KeyPress::escapeKey)), 0);
    }
    EXPECT_EQ (info.getProperty (1), "Maker");
    EXPECT_EQ (info.getProperty (2), "1.0");
}

TEST (ControllerInfoWindow, TabAndShiftTabMoveBetweenTheFields)
{
    const auto info = someInfo();
    ControllerInfoWindow window (&info);
    window.setVisible (true);
    auto& editor = window.getEditor();
    auto& first = editor.getPropertyEditor (0)->getTextEditor();
    auto& second = editor.getPropertyEditor (1)->getTextEditor();
    EXPECT_TRUE (tandro::test::pressMovesFocus (first, juce::KeyPress (juce::KeyPress::tabKey), second));
    EXPECT_TRUE (tandro::test::pressMovesFocus (second, juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), first));
    EXPECT_EQ (first.getText(), "Pad") << "Tab is not typed into the field";
}

TEST (ControllerInfoWindow, IconDropsAndFiles)
{
    tandro::test::TempFolder folder;
    ControllerInfo info;
    ControllerInfoWindow window (&info);
    auto* icons = window.getEditor().getIconEditor();
    ASSERT_NE (icons, nullptr);
    EXPECT_EQ (icons->getBrowseButton().getButtonText(), "Browse");
    EXPECT_FALSE (icons->getBrowseButton().getWantsKeyboardFocus());

    struct Case { juce::StringArray files; bool accepted; };
    const Case cases[] = {
        { { "/a/icon.png" }, true },
        { { "/a/ICON.PNG" }, true },
        { { "/a/b.Jpg" }, true },
        { { "/a/b.gif" }, true },
        { { "/a/b.bmp" }, false },
        { { "/a/png" }, false },
        { { "/a/one.png", "/a/two.png" }, false },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (icons->isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString ("|");

    // No icon yet: the viewer says so.
    EXPECT_FALSE (icons->getViewer().getImage().isValid());
    icons->getViewer().setBounds (0, 0, 66, 66);
    tandro::test::saveSnapshot (icons->getViewer(), "no_icon");

    // A 32 by 32 picture in capitals becomes the 64 by 64 icon.
    const auto png = folder.getChildFile ("SMALL.PNG");
    juce::PNGImageFormat pngFormat;
    writeImage (png, pngFormat, filledImage (32, 32, juce::Colours::red));
    icons->filesDropped ({ png.getFullPathName() }, 0, 0);
    ASSERT_TRUE (window.getInfo()->getIcon().isValid());
    EXPECT_EQ (window.getInfo()->getIcon().getWidth(), 64);
    EXPECT_EQ (window.getInfo()->getIcon().getPixelAt (32, 32), juce::Colours::red);
    EXPECT_EQ (icons->getViewer().getImage().getWidth(), 64);

    // A JPEG goes through the framework's reader.
    const auto jpg = folder.getChildFile ("blue.jpg");
    juce::JPEGImageFormat jpegFormat;
    writeImage (jpg, jpegFormat, filledImage (64, 64, juce::Colours::blue));
    icons->loadFile (jpg);
    EXPECT_GT (window.getInfo()->getIcon().getPixelAt (32, 32).getBlue(), 200);

    // A file that is no picture, two files, a missing file: the icon stays.
    const auto before = window.getInfo()->getIcon().getPixelAt (32, 32);
    const auto broken = folder.getChildFile ("broken.png");
    const char brokenBytes[] = "\x89PNG this is not a picture";
    broken.replaceWithData (brokenBytes, sizeof (brokenBytes) - 1);
    icons->filesDropped ({ broken.getFullPathName() }, 0, 0);
    icons->filesDropped ({ png.getFullPathName(), jpg.getFullPathName() }, 0, 0);
    icons->filesDropped ({ folder.getChildFile ("missing.png").getFullPathName() }, 0, 0);
    EXPECT_EQ (window.getInfo()->getIcon().getPixelAt (32, 32), before);
}

TEST_F (EditInfo, AConfirmedEditGoesIntoTheDocumentAndTheListNotifies)
{
    ControllerList list;
    auto controller = custom();
    list.addController (controller, false, false, false);
    CountingListener listener;
    list.addListener (&listener);

    {
        ScopedAnswer answer ([] (ControllerInfoWindow& window)
        {
            window.getEditor().getPropertyEditor (0)->getTextEditor().setText ("Renamed", true);
            return 1;
        });
        list.editInfo (controller, nullptr);
    }
    EXPECT_EQ (controller->getProperty (0), "Renamed");
    EXPECT_EQ (controller->getProperty (1), "Maker");
    EXPECT_EQ (listener.calls, 1);

    {
        ScopedAnswer answer ([] (ControllerInfoWindow& window)
        {
            window.getEditor().getPropertyEditor (0)->getTextEditor().setText ("Dropped", true);
            return 0;
        });
        list.editInfo (controller, nullptr);
    }
    EXPECT_EQ (controller->getProperty (0), "Renamed") << "a cancelled window changes nothing";
    EXPECT_EQ (listener.calls, 1);
    list.removeListener (&listener);
    controller->getDocument()->unbindFile();
}
