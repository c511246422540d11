#pragma once

// What a controller with a few buttons and an encoder can browse: a list or
// tree that it moves through and acts on, and a container of such elements
// of which one is active.

#include <juce_core/juce_core.h>

#include <vector>

namespace skarn
{
class BrowsableContainer;

class Browsable
{
public:
    virtual ~Browsable();

    /** Whether it can be activated now. */
    virtual bool isAvailable() { return true; }
    virtual void setActive (bool active) { activeNow = active; }
    bool isActive() const noexcept { return activeNow; }
    virtual void browse (int step) { juce::ignoreUnused (step); }
    virtual void browseActive (int step) { browse (step); }
    virtual void performPrimaryAction() {}
    virtual void performActionB() {}
    /** True when it handled the argument. */
    virtual bool performActionC (int argument) { juce::ignoreUnused (argument); return false; }
    /** Display lines around the selection; index in: wanted position, out: actual. */
    virtual void getItems (juce::StringArray& lines, int& index, int flags) { juce::ignoreUnused (lines, index, flags); }
    virtual juce::String getTitle() { return {}; }

    BrowsableContainer* getContainer() const noexcept { return container; }

private:
    friend class BrowsableContainer;
    BrowsableContainer* container = nullptr;
    bool activeNow = false;
};

/** Exactly one element is active once one was added (the first added). */
class BrowsableContainer : public Browsable
{
public:
    ~BrowsableContainer() override;

    void addBrowsable (Browsable* element);
    void removeBrowsable (Browsable* element);
    int getNumBrowsables() const noexcept { return (int) elements.size(); }
    Browsable* getActiveBrowsable() const noexcept { return active >= 0 ? elements[(size_t) active] : nullptr; }
    int getActiveIndex() const noexcept { return active; }
    void setActiveBrowsable (Browsable* element);

    /** Moves the active element by the sign of the step |step| times,
        counting only available elements and wrapping at either end. */
    void changeActive (int step);

    juce::String getTitle() override { return {}; }

private:
    std::vector<Browsable*> elements;
    int active = -1;
};
} // namespace skarn
