#pragma once

// What a controller with a few buttons and an encoder can browse: a list or
// tree that it moves through and acts on, and a container of such elements
// of which one is active. A pane reached this way takes the keyboard focus
// and flashes briefly.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace skarn
{
class BrowsableContainer;
class TransientInfo;

/** Something that can be made the active one of a group. */
class Activable
{
public:
    explicit Activable (bool active = false) : activeNow (active) {}
    virtual ~Activable() = default;

    /** Whether it can be activated now. */
    virtual bool canBeActivated() { return true; }
    virtual void activeStateChanged (bool active) { juce::ignoreUnused (active); }

    /** Stores the flag and tells activeStateChanged. */
    void setActive (bool active)
    {
        activeNow = active;
        activeStateChanged (active);
    }
    bool isActive() const noexcept { return activeNow; }

private:
    bool activeNow;
};

/** One display line of a browsed list: its text and two numbers whose
    meaning the element gives (a node's type flags, a depth). */
struct BrowseLine
{
    juce::String text;
    int first = 0, second = 0;
};

class Browsable : public Activable
{
public:
    ~Browsable() override;

    virtual void browse (int step) = 0;
    virtual void browseActive (int step) { browse (step); }
    virtual void performPrimaryAction() {}
    virtual void performActionB() {}
    /** True when it handled the argument. */
    virtual bool performActionC (int argument) { juce::ignoreUnused (argument); return false; }
    /** Display lines around the selection; index in: wanted position, out: actual. */
    virtual void getItems (juce::StringArray& lines, int& index, int flags) { juce::ignoreUnused (lines, index, flags); }
    /** The same lines with their numbers; as many lines as given are
        asked for. By default the texts of getItems, numbers 0. */
    virtual void getLines (std::vector<BrowseLine>& lines, int& index, int flags);
    /** A picture of the element's current item; empty by default. */
    virtual juce::Image getBrowsingPicture() { return {}; }
    virtual juce::String getTitle() { return {}; }

    BrowsableContainer* getContainer() const noexcept { return container; }
    void setFlashOnActivation (bool flash) noexcept { flashOnActivation = flash; }
    bool getFlashOnActivation() const noexcept { return flashOnActivation; }

private:
    friend class BrowsableContainer;
    BrowsableContainer* container = nullptr;
    bool flashOnActivation = true;
};

/** Exactly one element is active once one was added (the first added, which
    does not flash). */
class BrowsableContainer : public Browsable
{
public:
    ~BrowsableContainer() override;

    void addBrowsable (Browsable* element);
    void removeBrowsable (Browsable* element);
    int getNumBrowsables() const noexcept { return (int) elements.size(); }
    Browsable* getActive() const noexcept { return active >= 0 ? elements[(size_t) active] : nullptr; }
    int getActiveIndex() const noexcept { return active; }

    /** Nothing when the element is active already or cannot be activated;
        otherwise the active one is deactivated without a flash and the
        element activated, flashing when asked. */
    void activate (Browsable* element, bool flash);

    /** Moves the active element |step| activatable elements in the step's
        direction; past either end the first activatable one from that end
        is taken, whatever steps remain. Where none can be activated, one
        pass finds nothing and nothing changes. */
    void browse (int step) override;

    void getItems (juce::StringArray& lines, int&, int) override { lines.clear(); }
    juce::String getTitle() override { return {}; }

private:
    std::vector<Browsable*> elements;
    int active = -1;
};

/** A browsable pane: activated from a controller while showing, it takes the
    keyboard focus and flashes for 300 ms in the look-and-feel colours
    0x20100400 (background), 0x20100401 (outline) and 0x20100402 (text). */
class BrowsableComponent : public Browsable
{
public:
    explicit BrowsableComponent (juce::Component& pane);
    ~BrowsableComponent() override;

    bool canBeActivated() override { return pane.isShowing(); }
    void activeStateChanged (bool active) override;

    /** The flash, made on first activation; null until then. */
    TransientInfo* getHint() const noexcept { return hint.get(); }

private:
    juce::Component& pane;
    std::unique_ptr<TransientInfo> hint;
};
} // namespace skarn
