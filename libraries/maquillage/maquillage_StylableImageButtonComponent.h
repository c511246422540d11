#pragma once

// The skin's "button": a button drawn from one image per state, with a
// background and a caption, that doubles as a drop-down chooser of options.

#include "maquillage_ComponentAdditionalBehaviour.h"
#include "maquillage_Painters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace maquillage
{
class StylableImageButtonComponent : public juce::Button,
                                     public ComponentAdditionalBehaviour,
                                     private juce::Button::Listener,
                                     private juce::AsyncUpdater
{
public:
    /** Hears, a turn of the message loop later, that the selected option changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectedOptionChanged (StylableImageButtonComponent* button) = 0;
    };

    /** One option: a separator (no text), a section header (id 0) or an item. */
    struct Option
    {
        enum Flags
        {
            enabledFlag = 1,
            headerFlag = 2
        };

        juce::String text;
        int id = 0;
        int flags = 0;
        int parentId = 0;
        std::vector<std::unique_ptr<Option>> children;

        bool isSeparator() const noexcept { return text.isEmpty(); }
        bool isHeader() const noexcept { return (flags & headerFlag) != 0; }
        bool isEnabled() const noexcept { return (flags & enabledFlag) != 0; }
    };

    StylableImageButtonComponent();
    ~StylableImageButtonComponent() override;

    //==============================================================================
    /** Adds an option (index -1 appends) to the top level (parent 0) or under the
        first top-level option with the parent id. Empty text adds nothing. */
    void addItem (const juce::String& text, int id, int parentId = 0, int index = -1);
    /** The next option added to the section (0: the top level) comes after a separator. */
    void addSeparator (int sectionId = 0);
    void clear (bool notify);
    void setItemEnabled (int id, bool enabled);
    void setSelectedId (int id, bool dontNotify);
    /** The selected option's id while its text is shown, else 0. */
    int getSelectedId() const;
    void showPopupMenu();
    bool isMenuShowing() const noexcept { return menuShowing; }
    /** The height of a popup item: the button's height within 12 to 24 pixels. */
    int getPopupItemHeight() const noexcept { return juce::jlimit (12, 24, getHeight()); }

    void addListener (Listener* l);
    void removeListener (Listener* l) { listeners.remove (l); }
    using juce::Button::addListener;
    using juce::Button::removeListener;

    const std::vector<std::unique_ptr<Option>>& getOptions() const noexcept { return options; }
    bool isDisplayingCurrentValue() const noexcept { return displayCurrentValue; }
    bool isSelectable() const noexcept { return selectable; }
    bool isToggleable() const noexcept { return toggleable; }
    TextPainter& getTextPainter() noexcept { return textPainter; }

    /** The image that a paint shows for the state (with the fall-back chains). */
    const juce::Image& getStateImage (bool mouseOver, bool down) const;

    //==============================================================================
    juce::String getTagName() const override { return "button"; }
    void initialise (const LayoutComponentDescribedStyle&, const juce::String& text, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    bool wantsMouseClicks() override { return true; }
    void setText (const juce::String&) override;
    void setControlValue (const control::ControlValue&) override;
    control::ControlValue getControlValue() override;
    /** Makes the options out of the source's items ("---" a separator). */
    void dataSourceChanged (DataSource*) override;
    /** Shows the source's first selected item, telling nobody. */
    void dataSourceSelectionChanged (DataSource*) override;

    void resized() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;
    void handleAsyncUpdate() override;
    void readElement (const juce::XmlElement& element);
    Option* findOption (int id) const;
    void fillMenu (juce::PopupMenu& menu, const std::vector<std::unique_ptr<Option>>& list) const;

    TextPainter textPainter;
    BackgroundPainter background;
    ImageSliceGrid sliceGrid;
    bool sliced = false;
    std::vector<std::unique_ptr<Option>> options;
    std::unique_ptr<juce::PopupMenu> openMenu;
    bool displayCurrentValue = true;
    bool selectable = true;
    bool toggleable = false;
    bool separatorPending = false;
    std::map<int, bool> sectionSeparatorPending;
    bool menuShowing = false;
    int selectedId = 0, shownId = 0;
    juce::ListenerList<Listener> listeners;
    bool stretchImages = true;
    juce::Image normalImage, overImage, downImage, downOverImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StylableImageButtonComponent)
};
}
