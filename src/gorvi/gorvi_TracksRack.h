#pragma once

// The rack of the browser's browsable elements (track tables, node dock,
// node tree): a controller moves between them and browses the active one.

#include <control/control_Controlled.h>
#include <skarn/skarn_Browsable.h>

#include <juce_events/juce_events.h>

namespace gorvi
{
/** The browser's control identity: family Tracker, index 1, "Tracks Rack". */
inline constexpr juce::uint8 trackerIndex = 1;
inline constexpr const char* tracksRackName = "Tracks Rack";

class TracksRackBrowsableContainer : public control::Controlled,
                                     public skarn::BrowsableContainer,
                                     public juce::DeletedAtShutdown
{
public:
    enum ControlId
    {
        changeActiveBrowsable = 6,
        browseActiveBrowsable = 7,
        primaryAction = 8,
        secondaryAction = 9,
        tertiaryAction = 10,
        selectionChanged = 42
    };

    TracksRackBrowsableContainer();
    ~TracksRackBrowsableContainer() override;

    static TracksRackBrowsableContainer* getInstance();

    juce::String getActiveBrowsableTitle();
    void getActiveBrowsableItems (juce::StringArray& lines, int& itemIndex, int flags);
    /** The active element's lines with their numbers; none without one. */
    void getActiveBrowsableLines (std::vector<skarn::BrowseLine>& lines, int& itemIndex, int flags);
    /** The active element's picture of its current item; null without one. */
    juce::Image getActiveBrowsableImage();

    // The control inputs.
    void changeActiveBy (int step);
    void browseActiveBy (int step);
    void performPrimary();
    void performSecondary();
    void performTertiary (int value);

    void getItems (juce::StringArray& lines, int&, int) override { lines.clear(); }
};

/** Broadcasts "SelectionChanged" (42) of the browser's identity. */
void broadcastSelectionChanged();
} // namespace gorvi
