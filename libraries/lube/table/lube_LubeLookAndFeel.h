#pragma once

// The object system's look-and-feel: the widget library's base with the
// table editor's colours and the catalogue that names colour ids. The
// containers that the object system's views are built of come with it: the
// surfaces (lube_Surface.h) and a switch box.

#include <lube/objects/lube_Surface.h>
#include <lube/table/lube_TableEditorHeader.h>

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

namespace lube
{
class LubeLookAndFeel : public skarn::SkarnBaseLookAndFeel
{
public:
    /** Gives every table editor colour its default. */
    LubeLookAndFeel();
    ~LubeLookAndFeel() override = default;

    /** The catalogue naming this look-and-feel's colour ids. */
    virtual const LubeLookAndFeelColourCatalog& getColourCatalog() const;
};

/** A container that shows one of its children at a time, each filling it. */
class SwitchBox : public juce::Component
{
public:
    SwitchBox() = default;

    /** Adds the child (not owned) hidden; the first one added is shown. */
    void addChoice (juce::Component& child);
    /** Shows the child at the index and hides the others. */
    void setCurrentIndex (int index);
    int getCurrentIndex() const noexcept { return currentIndex; }

    void resized() override;

private:
    juce::Array<juce::Component*> choices;
    int currentIndex = -1;
};

/** Whether a parent of the component, up to the top, is a switch box. */
bool hasSwitchBoxAncestor (const juce::Component& component);
}
