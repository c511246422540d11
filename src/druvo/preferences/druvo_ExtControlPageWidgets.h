#pragma once

// The small widgets of the "Vinyl/CD" page: the strip of three badges that
// shows the input mode the maker's USB card reports for one input pair, the
// timecode quality gauge, the turntable speed button and the names of the
// timecode media the page offers.

#include <druvo/base/druvo_ControlSinks.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_Refreshable.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace druvo
{
/** The strip's state for the card's input status: 0 phono, 1 line, 2 (3
    with the alternative flag) microphone, 3 Hi-Z (state 4); else 5, none lit. */
int stateForInputStatus (int status, bool alternativeFlag) noexcept;

/** MIC (Hi-Z on the second pair), LINE and PHONO side by side, all but the
    lit one dimmed. The badge pictures are loaded once for all strips. */
class U46StateComponent : public juce::Component
{
public:
    U46StateComponent();
    ~U46StateComponent() override;

    void setState (bool firstPair, int state);
    bool isFirstPair() const noexcept { return firstPair; }
    int getState() const noexcept { return state; }
    int getBadgeWidth() const noexcept { return badgeWidth; }
    int getBadgeHeight() const noexcept { return badgeHeight; }

    /** The rectangles drawn dimmed for a state (badges w by h). */
    static juce::RectangleList<int> dimmedArea (int state, int w, int h);
    /** How many times the badge pictures were loaded (once per process). */
    static int getImageLoads() noexcept;

    void paint (juce::Graphics&) override;

private:
    int badgeWidth = 0, badgeHeight = 0;
    bool firstPair = true;
    int state = 5;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (U46StateComponent)
};

/** The timecode quality as a percentage, with a warning triangle under 90 %
    and the figures in red under 70 %. The engine may set it from its own
    thread: the values are atomics, and a change only marks the gauge for the
    display refresh, which repaints it on the message thread (posting a
    message from the audio thread could wait for the message queue's lock). */
class TCQualityComponent : public juce::Component, public SettableValue<double>, public Refreshable
{
public:
    TCQualityComponent();
    ~TCQualityComponent() override;

    /** A fraction 0 to 1 (non-finite values are ignored). Any thread. */
    void setValue (double quality) noexcept override;

    int getPercentage() const noexcept { return percentage.load(); }
    bool isWarning() const noexcept { return warning.load(); }
    bool isBad() const noexcept { return bad.load(); }
    /** How many repaints a change asked for (tests). */
    int getNumUpdates() const noexcept { return updates.load(); }

    void paint (juce::Graphics&) override;

private:
    std::atomic<int> percentage { 0 }, updates { 0 };
    std::atomic<bool> warning { false }, bad { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TCQualityComponent)
};

/** The turntable speed: state 0 is 33, state 1 45 revolutions per minute;
    a click steps to the other. */
class RPMComponent : public DruvoButton
{
public:
    RPMComponent();
    ~RPMComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RPMComponent)
};

/** The four timecode media, translated; a "Control Media" setting holds the index. */
std::unique_ptr<juce::StringArray> makeControlMediaNames();
/** Whether the medium is a record (the speed then matters): indexes 0 and 2. */
bool isVinylMedium (int medium) noexcept;
} // namespace druvo
