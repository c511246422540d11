#pragma once

// The text displays of the players without a graphic display: the CDJ-850's
// three lines, the CDJ-400's twelve characters and the CDJ-350's two lines,
// with the scrollers that move a text too long for its window. The displays
// turn browse items and track texts into what the player shows; the device
// object sends it. Message thread only.

#include <druvo/controllers/druvo_CdjReports.h>

#include <juce_events/juce_events.h>

#include <functional>

namespace druvo
{
class CdjPlayerDevice;

/** One line of the CDJ-850: a selected line longer than its window scrolls
    five times round (1000 ms at its start, 200 ms a step), then rests at its
    start. */
class CDJ850_TextScroller : public juce::Timer
{
public:
    using Writer = std::function<void (const juce::String& text, int icon, int indent, bool selected, bool heading)>;

    explicit CDJ850_TextScroller (Writer w) : write (std::move (w)) {}
    ~CDJ850_TextScroller() override { stopTimer(); }

    void show (const juce::String& text, int icon, int indent, bool selected, bool heading);
    /** The timer's work (tests drive it as a fake clock would). */
    void timerCallback() override;

    int getPosition() const noexcept { return position; }
    int getCycles() const noexcept { return cycles; }
    int getWidth() const noexcept { return width; }

private:
    void step();

    Writer write;
    juce::String text, scrollText;
    int icon = -1, indent = 0;
    bool selected = false, heading = false, shown = false;
    int width = 14, position = -1, cycles = 0;
};

/** The CDJ-400's text: a text longer than its window (10 characters with an
    icon, 12 without) holds its start 2000 ms and moves every 400 ms. */
class CDJ400_TextScroller : public juce::Timer
{
public:
    using Writer = std::function<void (const juce::String& text, int icon)>;

    explicit CDJ400_TextScroller (Writer w) : write (std::move (w)) {}
    ~CDJ400_TextScroller() override { stopTimer(); }

    void show (const juce::String& text, int icon);
    void timerCallback() override;

    int getPosition() const noexcept { return position; }

private:
    void step();

    Writer write;
    juce::String text;
    int icon = -1;
    bool shown = false, atEnd = false;
    int position = -1;
};

/** One line of the CDJ-350: a text longer than its window holds its start
    2000 ms, moves every 200 ms and, after its last character, starts again
    and holds 30 s. */
class CDJ350_TextScroller : public juce::Timer
{
public:
    using Writer = std::function<void (const juce::String& text)>;

    CDJ350_TextScroller (bool lowerLine, Writer w) : lower (lowerLine), write (std::move (w)) {}
    ~CDJ350_TextScroller() override { stopTimer(); }

    void show (const juce::String& text, int icon, int marker);
    void timerCallback() override;

    int getPosition() const noexcept { return position; }
    int getWidth() const noexcept { return width; }

private:
    void step();

    const bool lower;
    Writer write;
    juce::String text;
    int icon = -1, marker = -1;
    bool shown = false, atEnd = false;
    int width = 12, position = -1;
};

//==============================================================================
/** The CDJ-850's three lines, each with its own scroller. */
class Cdj850LineDisplay
{
public:
    explicit Cdj850LineDisplay (CdjPlayerDevice& device);

    /** At most three items; the item at selected is the selected line. */
    void setBrowseLines (const std::vector<cdj::BrowseItem>& items, int selected);
    static int iconOf (int flags) noexcept;

    CDJ850_TextScroller& getScroller (int line) { return *scrollers[(size_t) line]; }
    void stop();

private:
    std::array<std::unique_ptr<CDJ850_TextScroller>, 3> scrollers;
};

/** The CDJ-400's text: the browse text, or one of three track texts. */
class Cdj400TextDisplay
{
public:
    explicit Cdj400TextDisplay (CdjPlayerDevice& device);

    void setBrowseText (const cdj::BrowseItem& item);
    void setTrackText (int slot, const juce::String& text);
    void setDisplayMode (bool trackMode) { setMode (trackMode ? 1 : 0); }
    void setMode (int mode);
    /** Sets the mode without redrawing (the selector turned). */
    void setModeQuietly (int mode) noexcept { displayMode = mode; }
    int getMode() const noexcept { return displayMode; }
    void redraw();
    static int iconOf (int flags) noexcept;

    CDJ400_TextScroller& getScroller() { return scroller; }
    void stop() { scroller.stopTimer(); }

private:
    void write (const juce::String& text, int icon);

    CdjPlayerDevice& device;
    int displayMode = 0;
    juce::String browseText;
    int browseIcon = 32;
    juce::String trackTexts[3];
    juce::String lastText;
    int lastIcon = -1;
    CDJ400_TextScroller scroller;
};

/** The CDJ-350's two lines: the browse lines, or two of three track texts. */
class Cdj350TwoLineDisplay
{
public:
    explicit Cdj350TwoLineDisplay (CdjPlayerDevice& device);

    void setBrowseItems (const cdj::BrowseItem& upper, const cdj::BrowseItem& lower);
    void setTrackTexts (const juce::String& name, const juce::String& second, const juce::String& third);
    void setDisplayMode (bool trackMode) { setMode (trackMode ? 1 : 0); }
    void setMode (int mode);
    int getMode() const noexcept { return displayMode; }
    void redraw();
    static int markerOf (int flags) noexcept;
    static int iconOf (int flags) noexcept;

    CDJ350_TextScroller& getScroller (bool lower) { return lower ? lowerScroller : upperScroller; }
    void stop();

private:
    void writeLine (bool lower, const juce::String& text);

    CdjPlayerDevice& device;
    int displayMode = 0;
    juce::String upperText, lowerText;
    int lowerIcon = 0, lowerMarker = 0;
    juce::String trackTexts[3];
    cdj::TwoLineRow rows[2];
    CDJ350_TextScroller upperScroller, lowerScroller;
};
} // namespace druvo
