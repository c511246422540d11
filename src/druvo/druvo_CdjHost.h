#pragma once

// What the CDJ drivers need of the rest of the program, gathered in one place
// that the program fills at start-up (and tests fill with their fakes): the
// alias names of controls, the browser's active list, the program's name and
// edition, the two HID player slots and the hot-cue setting. The control
// centre itself is the running program's (program::getControlCenter).

#include <druvo/druvo_CdjReports.h>

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace control { class AliasTranslator; class ControlCenter; }

namespace druvo
{
class CdjBrowser
{
public:
    virtual ~CdjBrowser() = default;
    /** Fills the prepared items from the active browsable, placing the
        selected entry on the requested line where the list allows; the
        selected line comes back (negative: none). With no active browsable
        the list comes back empty. */
    virtual void getActiveBrowsableItems (std::vector<cdj::BrowseItem>& items, int& selectedLine, bool titleForm) = 0;
    /** The active browsable's image; null when none. */
    virtual juce::Image getActiveBrowsableImage() = 0;
    /** The browser's icon drawing as a 100 by 100 image. */
    virtual juce::Image renderIconImage() = 0;
};

struct CdjHost
{
    control::AliasTranslator* aliases = nullptr;
    CdjBrowser* browser = nullptr;
    juce::String programName { "Tandro" };
    juce::String programEdition { "Quorvel" };

    /** The two HID player slots (0 deck A, 1 deck B): the program-wide table
        of which player drives which deck. */
    std::function<void (int slot, const void* player)> setPlayerSlot;
    std::function<bool (int slot)> isPlayerSlotUsed;
    std::function<int (int slot)> nextFreePlayerSlot;
    std::function<int (int slot)> previousFreePlayerSlot;
    /** The setting "hot cues as on the 2000 series". */
    std::function<bool()> hotCuesFor2000Series;

    /** The control centre to send to: the running program's. */
    control::ControlCenter* getControlCenter() const;

    bool slotUsed (int slot) const { return isPlayerSlotUsed ? isPlayerSlotUsed (slot) : false; }
    int nextFree (int slot) const { return nextFreePlayerSlot ? nextFreePlayerSlot (slot) : slot; }
    int previousFree (int slot) const { return previousFreePlayerSlot ? previousFreePlayerSlot (slot) : slot; }
    void setSlot (int slot, const void* player) const
    {
        if (setPlayerSlot)
            setPlayerSlot (slot, player);
    }
    bool hotCues2000() const { return hotCuesFor2000Series ? hotCuesFor2000Series() : true; }
};

/** The process's host; message thread. */
CdjHost& getCdjHost();
} // namespace druvo
