#pragma once

// Round dials of where two beat clocks stand in the current bar of 4 beats
// or cycle of 16 beats, drawn as pie sectors from twelve o'clock; two clocks
// within one percent of each other show as one sector in the in-sync
// picture. A toggle in the middle switches bar and cycle through a choice
// setting (5: bar, 6: cycle). The sync meter also publishes the phase
// difference to two sync-tools controls, and the wrapper frames a meter
// between two pictures.
//
// Threads: message thread only (the clocks notify there).

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/widgets/druvo_DruvoButton.h>

#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <map>

namespace druvo
{
/** A choice setting whose values 5 and 6 pick one of two ways (program
    settings when no manager is given). */
class SettingChoice
{
public:
    explicit SettingChoice (std::int32_t id, settings::SettingsManager* manager = nullptr);

    int getValue() const;
    void setValue (int value);
    /** 6 when true, 5 when false. */
    void setSix (bool six) { setValue (six ? 6 : 5); }
    bool equalsSix() const { return getValue() == 6; }
    std::int32_t getId() const noexcept { return id; }
    settings::SettingsManager* getManager() const noexcept { return manager; }

private:
    std::int32_t id;
    settings::SettingsManager* manager;
};

/** The button in the middle of a clock meter. */
class ToggleSyncButton : public DruvoButton
{
public:
    ToggleSyncButton();
};

class RotaryClockMeter : public juce::Component,
                         public BeatClockListener,
                         public juce::Button::Listener,
                         public settings::SettingsListener
{
public:
    enum Mode { barMode = 5, cycleMode = 6 };
    static constexpr int inSyncTolerance = 4; // quarter percents
    static constexpr int numImages = 4;

    RotaryClockMeter (std::int32_t modeSettingId, const juce::String& name, settings::SettingsManager* manager = nullptr);
    ~RotaryClockMeter() override;

    /** Follows clock 1 or 2 (null: none). */
    void setClock (int number, BeatClock* clock);
    /** Updates even while the clock is stopped. */
    void setAlwaysUpdate (int number, bool always);

    /** Reads the clock's place in the bar and the cycle. */
    void updateFromClock (BeatClock& clock, int number);
    /** A change of a clock the meter hears as clock 1 or 2, whether or not
        it was given by setClock (a host that moves its inputs between clocks). */
    void clockNotified (BeatClock& clock, int number);
    /** A stopped clock shows 0. */
    void clockRunningChanged (int number, bool running);

    int getMode() const noexcept { return mode; }
    /** The value drawn for clock 1 or 2, quarter percents 0 to 399. */
    int getShownValue (int number) const noexcept { return shown[(size_t) ((number - 1) & 1)]; }
    int getBarValue (int number) const noexcept { return barValues[(size_t) ((number - 1) & 1)]; }
    int getCycleValue (int number) const noexcept { return cycleValues[(size_t) ((number - 1) & 1)]; }

    /** Picks one of the built-in pictures (0 to 3) for sector 0 (clock 1), 1 (clock 2) or 2 (in sync). */
    void setSectorImage (int sector, int image);
    /** The built-in dial pictures: clock 1, clock 2, in sync, neutral. */
    static juce::Image getBuiltInImage (int index);

    /** The mask of a value's whole percent, made once per size. */
    const juce::Image& getSectorMask (int value);
    int getNumCachedMasks() const noexcept { return (int) masks.size(); }
    /** Fills the sector from twelve o'clock clockwise over percent of the turn. */
    static void drawSector (juce::Graphics& g, float percent, int width, int height);

    ToggleSyncButton& getToggle() noexcept { return toggle; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void settingChanged (settings::SettingsManager& manager, std::int32_t id) override;
    void beatClockChanged (BeatClock& clock, int sourceId) override;
    void beatClockTicked (BeatClock& clock, int sourceId, double, double) override;

protected:
    /** After each update from a clock. */
    virtual void phasesUpdated() {}

private:
    int numberOf (const BeatClock& clock) const noexcept;
    void applyMode (int value);
    void drawThroughMask (juce::Graphics& g, int value, const juce::Image& image);

    SettingChoice modeSetting;
    int mode = barMode;
    std::array<int, 2> shown {};
    std::array<bool, 2> running {};
    std::array<bool, 2> alwaysUpdate {};
    std::map<int, juce::Image> masks;
    std::array<int, 2> barValues {}, cycleValues {};
    std::array<juce::Image, 3> sectorImages;
    ToggleSyncButton toggle;
    std::array<BeatClock*, 2> clocks {};

    JUCE_DECLARE_NON_COPYABLE (RotaryClockMeter)
};

/** A clock meter that also sends the phase difference of its two clocks to
    two controls, as 0.5 + fraction / 2 (0.5: in sync). */
class SyncMeter : public RotaryClockMeter
{
public:
    static constexpr int firstControl = 22, secondControl = 23;

    SyncMeter (std::int32_t modeSettingId, const juce::String& name, settings::SettingsManager* manager = nullptr);

    /** The two fractions of a turn (multiples of 1/400) for shown values a and b. */
    static std::pair<double, double> fractionsFor (int a, int b) noexcept;
    double getFirstFraction() const noexcept { return fractions.first; }
    double getSecondFraction() const noexcept { return fractions.second; }

protected:
    void phasesUpdated() override;

private:
    std::pair<double, double> fractions {};
};

/** A meter drawn over two pictures that fill the wrapper; the meter is square, at the left. */
class RotaryClockMeterWrapper : public juce::Component
{
public:
    explicit RotaryClockMeterWrapper (RotaryClockMeter& meter);
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    RotaryClockMeter& meter;
    std::array<juce::Image, 2> images;
};
} // namespace druvo
