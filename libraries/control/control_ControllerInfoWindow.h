#pragma once

// The window in which the user edits a controller's description: its first
// four properties (Model, Manufacturer, Version, Publisher) and its icon. It
// edits a private copy; the caller reads the copy when the window was
// confirmed. Message thread.

#include "control_ControllerInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace skarn
{
class HorizontalLayoutManager;
class VerticalLayoutManager;
} // namespace skarn

namespace control
{
class ControllerPropertyEditor : public juce::Component
{
public:
    class PropertyTextEditor : public juce::TextEditor, private juce::TextEditor::Listener
    {
    public:
        PropertyTextEditor (const juce::String& name, ControllerInfo* info, int index);
        ~PropertyTextEditor() override;
        /** Tab and Shift+Tab move between the fields; Return and Escape go on
            to the window's buttons. */
        bool keyPressed (const juce::KeyPress& key) override;
        /** Writes the text into the info now (the framework tells of a
            change one message-loop turn later). */
        void commit();

    private:
        void textEditorTextChanged (juce::TextEditor&) override;
        ControllerInfo* info;
        int index;
    };

    ControllerPropertyEditor (ControllerInfo* info, int index);
    void resized() override;
    void lookAndFeelChanged() override;
    PropertyTextEditor& getTextEditor() noexcept { return text; }
    juce::Label& getLabel() noexcept { return label; }

private:
    PropertyTextEditor text;
    juce::Label label;
};

class ControllerIconEditor : public juce::Component, private juce::Button::Listener, public juce::FileDragAndDropTarget
{
public:
    class ImageViewer : public juce::Component
    {
    public:
        void setImage (const juce::Image& newImage);
        const juce::Image& getImage() const noexcept { return image; }
        void paint (juce::Graphics& g) override;

    private:
        juce::Image image;
    };

    explicit ControllerIconEditor (ControllerInfo* info);
    void resized() override;

    /** One file whose extension is jpg, png or gif, in any case. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    /** Decodes the file into the icon; a file that does not decode leaves
        the icon as it was. */
    void loadFile (const juce::File& file);

    juce::TextButton& getBrowseButton() noexcept { return browse; }
    ImageViewer& getViewer() noexcept { return viewer; }

private:
    void buttonClicked (juce::Button*) override;
    ControllerInfo* info;
    juce::TextButton browse;
    ImageViewer viewer;
};

class ControllerInfoEditor : public juce::Component
{
public:
    explicit ControllerInfoEditor (const ControllerInfo* info);
    ~ControllerInfoEditor() override;
    void resized() override;

    /** The copy, with what the fields hold. */
    ControllerInfo* getInfo();
    int getNumPropertyEditors() const noexcept { return propertyEditors.size(); }
    ControllerPropertyEditor* getPropertyEditor (int index) const { return propertyEditors[index]; }
    ControllerIconEditor* getIconEditor() const noexcept { return iconEditor.get(); }

private:
    ControllerInfo info;
    juce::OwnedArray<ControllerPropertyEditor> propertyEditors;
    std::unique_ptr<ControllerIconEditor> iconEditor;
    std::unique_ptr<skarn::VerticalLayoutManager> column;
    std::unique_ptr<skarn::HorizontalLayoutManager> row;
};

class ControllerInfoWindow : public juce::AlertWindow
{
public:
    /** Over a copy of info (the empty form when null). */
    explicit ControllerInfoWindow (const ControllerInfo* info);
    ~ControllerInfoWindow() override;

    /** The edited copy, valid while the window exists. */
    ControllerInfo* getInfo() { return editor->getInfo(); }
    ControllerInfoEditor& getEditor() noexcept { return *editor; }

    /** Runs the window modally: 1 for OK, 0 for Cancel. Tests answer it
        through setModalRunner instead. */
    int runModal();
    using ModalRunner = std::function<int (ControllerInfoWindow&)>;
    /** Replaces the modal loop (none: the real one); gives the previous one. */
    static ModalRunner setModalRunner (ModalRunner runner);

private:
    std::unique_ptr<ControllerInfoEditor> editor;
};
} // namespace control
