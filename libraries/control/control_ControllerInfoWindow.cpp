#include "control_ControllerInfoWindow.h"

#include <skarn/skarn_LayoutManager.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace control
{
namespace
{
ControllerInfoWindow::ModalRunner& modalRunner()
{
    static ControllerInfoWindow::ModalRunner runner;
    return runner;
}

bool isIconFileName (const juce::String& path)
{
    const auto extension = path.fromLastOccurrenceOf (".", false, false).toLowerCase();
    return path.containsChar ('.') && (extension == "jpg" || extension == "png" || extension == "gif");
}
} // namespace

//==============================================================================
ControllerPropertyEditor::PropertyTextEditor::PropertyTextEditor (const juce::String& name, ControllerInfo* infoToUse, int indexToUse)
    : juce::TextEditor (name), info (infoToUse), index (indexToUse)
{
    setText (info->getProperty (index), false);
    addListener (this);
}

ControllerPropertyEditor::PropertyTextEditor::~PropertyTextEditor() { removeListener (this); }

bool ControllerPropertyEditor::PropertyTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        moveKeyboardFocusToSibling (! key.getModifiers().isShiftDown());
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::escapeKey))
        return false;
    return juce::TextEditor::keyPressed (key);
}

void ControllerPropertyEditor::PropertyTextEditor::textEditorTextChanged (juce::TextEditor&) { commit(); }

void ControllerPropertyEditor::PropertyTextEditor::commit() { info->setProperty (index, getText()); }

ControllerPropertyEditor::ControllerPropertyEditor (ControllerInfo* info, int index)
    : text ("controllerPropertyEditor", info, index),
      label ("controllerPropertyLabel", TRANS (ControllerInfo::getPropertyName (index)) + TRANS (":"))
{
    addAndMakeVisible (text);
    addAndMakeVisible (label);
    label.attachToComponent (&text, true);
}

void ControllerPropertyEditor::resized() { text.setBounds (100, 0, getWidth() - 100, getHeight()); }

void ControllerPropertyEditor::lookAndFeelChanged() { text.applyFontToAllText (text.getFont()); }

//==============================================================================
void ControllerIconEditor::ImageViewer::setImage (const juce::Image& newImage)
{
    image = newImage;
    repaint();
}

void ControllerIconEditor::ImageViewer::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (findColour (juce::Label::textColourId));
    g.drawRect (bounds, 1);
    if (! image.isValid())
    {
        g.drawText ("No Icon", bounds, juce::Justification::centred, false);
        return;
    }
    auto area = image.getBounds();
    if (area.getWidth() > bounds.getWidth() || area.getHeight() > bounds.getHeight())
    {
        const double scale = std::min (bounds.getWidth() / (double) area.getWidth(), bounds.getHeight() / (double) area.getHeight());
        area = { juce::roundToInt (area.getWidth() * scale), juce::roundToInt (area.getHeight() * scale) };
    }
    g.drawImage (image, area.withCentre (bounds.getCentre()).toFloat());
}

ControllerIconEditor::ControllerIconEditor (ControllerInfo* infoToUse) : info (infoToUse), browse ("Browse")
{
    browse.setWantsKeyboardFocus (false);
    browse.addListener (this);
    addAndMakeVisible (browse);
    addAndMakeVisible (viewer);
    viewer.setImage (info->getIcon());
}

void ControllerIconEditor::resized()
{
    viewer.setBounds (20, 0, 66, 66);
    browse.setBounds (20 + (66 - 60) / 2, 66, 60, 20);
}

bool ControllerIconEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && isIconFileName (files[0]);
}

void ControllerIconEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (! isInterestedInFileDrag (files))
        return;
    if (const juce::File file (files[0]); file.existsAsFile())
        loadFile (file);
}

void ControllerIconEditor::loadFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return;
    // PNG goes through the checked reader: the framework's own is not safe on
    // a damaged file, and an icon file comes from anywhere.
    static const juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G' };
    juce::Image image;
    if (data.getSize() >= 4 && std::memcmp (data.getData(), pngSignature, 4) == 0)
        image = ControllerInfo::readPngIcon (data.getData(), data.getSize());
    else
        image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
    info->setIcon (image);
    viewer.setImage (info->getIcon());
}

void ControllerIconEditor::buttonClicked (juce::Button*)
{
    juce::FileChooser chooser ("Set Mapping Icon", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.jpg;*.png;*.gif");
    if (chooser.browseForFileToOpen())
        loadFile (chooser.getResult());
}

//==============================================================================
ControllerInfoEditor::ControllerInfoEditor (const ControllerInfo* source)
    : info (source), column (std::make_unique<skarn::VerticalLayoutManager>()), row (std::make_unique<skarn::HorizontalLayoutManager>())
{
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    for (int i = 0; i < ControllerInfo::getNumProperties (true); ++i)
    {
        auto* editor = propertyEditors.add (new ControllerPropertyEditor (&info, i));
        addAndMakeVisible (editor);
        column->addComponent (editor);
    }
    iconEditor = std::make_unique<ControllerIconEditor> (&info);
    addAndMakeVisible (*iconEditor);
    row->addLayout (column.release(), 250);
    row->addComponent (iconEditor.get());
}

ControllerInfoEditor::~ControllerInfoEditor() = default;

ControllerInfo* ControllerInfoEditor::getInfo()
{
    for (auto* editor : propertyEditors)
        editor->getTextEditor().commit();
    return &info;
}

void ControllerInfoEditor::resized() { row->layOut (getLocalBounds()); }

//==============================================================================
ControllerInfoWindow::ControllerInfoWindow (const ControllerInfo* info)
    : juce::AlertWindow (TRANS ("Controller Info"), {}, juce::MessageBoxIconType::NoIcon)
{
    setUsingNativeTitleBar (true);
    setBounds (100, 100, 400, 300);
    addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    editor = std::make_unique<ControllerInfoEditor> (info);
    // The window sizes itself round its parts: the editor asks for the room
    // its four fields and the icon need.
    editor->setSize (360, 120);
    addCustomComponent (editor.get());
}

ControllerInfoWindow::~ControllerInfoWindow()
{
    removeCustomComponent (0);
}

int ControllerInfoWindow::runModal()
{
    if (auto& runner = modalRunner())
        return runner (*this);
    return runModalLoop();
}

ControllerInfoWindow::ModalRunner ControllerInfoWindow::setModalRunner (ModalRunner runner)
{
    return std::exchange (modalRunner(), std::move (runner));
}
} // namespace control
