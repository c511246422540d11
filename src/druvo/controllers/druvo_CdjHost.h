#pragma once

// What the CDJ drivers need of the rest of the program, gathered in one place
// that the program fills at start-up (and tests fill with their fakes): the
// alias names of controls, the browser's active list, the program's name and
// edition. The control centre (program::getControlCenter), the two HID
// player slots and the hot-cue setting are the program-wide ones.

#include <druvo/controllers/druvo_CdjDrivers.h>
#include <druvo/controllers/druvo_CdjReports.h>
#include <druvo/controllers/druvo_HidPlayerSlots.h>

#include <juce_graphics/juce_graphics.h>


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

    /** The control centre to send to: the running program's. */
    control::ControlCenter* getControlCenter() const;

    // The two HID player slots (0 deck A, 1 deck B) and the hot-cue setting,
    // the program-wide ones.
    static bool slotUsed (int slot) { return isHidPlayerSlotUsed (slot); }
    static int nextFree (int slot) { return nextFreeHidPlayerSlot (slot); }
    static int previousFree (int slot) { return previousFreeHidPlayerSlot (slot); }
    static void setSlot (int slot, const void* player) { setHidPlayerSlot (slot, player); }
    static bool hotCues2000() { return getCdjHotCueFlags().cdj2000Nexus.load(); }
};

/** The process's host; message thread. */
CdjHost& getCdjHost();
} // namespace druvo
