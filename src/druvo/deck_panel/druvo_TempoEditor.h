#pragma once

// The deck's tempo in BPM, which is also its tap-tempo pad: a click on the
// number taps the deck's tapper, and a tapped tempo is taken with the "OK"
// button. Beside it the pitch display: the playback ratio as a signed
// percentage.

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_ExtendedComponent.h>
#include <druvo/deck/druvo_TempoTapper.h>

#include <babylon/babylon_LocalisationListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
class LoadingBar;

/** The last `integerDigits` digits of the integer part (none for 0 digits)
    and `decimals` decimals, rounded half to even; never a sign. */
juce::String formatDeckNumber (double value, int integerDigits, int decimals);

/** A timer that raises a flag for a short while. */
class Flasher : public juce::Timer
{
public:
    explicit Flasher (int flashLengthMs = 50) : flashLength (flashLengthMs) {}
    ~Flasher() override = default;

    void timerCallback() override
    {
        stopTimer();
        flashing = false;
        flashEnded();
    }

    /** Raises the flag and (re)starts the timer. */
    void startFlash()
    {
        flashing = true;
        startTimer (flashLength);
    }
    virtual void flashEnded() {}

    bool isFlashing() const noexcept { return flashing; }
    int getFlashLength() const noexcept { return flashLength; }

private:
    int flashLength;
    bool flashing = false;
};

class TempoEditor : public ExtendedComponent<>,
                    public juce::SettableTooltipClient,
                    public TempoTapperListener,
                    public Flasher,
                    public juce::Button::Listener,
                    public babylon::LocalisationListener
{
public:
    /** Colours by index: 1 flash fill, 2 flash frame and the label while
        tapping starts, 3 the label at rest, the hover frame, the progress bar
        and the Validate button, 7 the label after a tapping error. */
    enum { flashFill = 1, flashFrame = 2, restColour = 3, errorColour = 7 };

    explicit TempoEditor (bool leftAligned);
    ~TempoEditor() override;

    void setTempoTapper (TempoTapper* tapper);
    TempoTapper* getTempoTapper() const noexcept { return tapper; }

    void setTempo (float tempo);
    double getTempo() const noexcept { return keptTempo; }
    void setFormat (int integerDigits, int decimals);
    juce::String getText() const { return label.getText(); }

    void setIcon (const juce::Image& image);
    bool isLeftAligned() const noexcept { return leftAligned; }
    bool isHovering() const noexcept { return hover; }

    DruvoButton& getValidateButton() noexcept { return validateButton; }
    juce::Label& getLabel() noexcept { return label; }
    LoadingBar& getProgressBar() noexcept { return *progressBar; }

    void colourChanged (int index, juce::Colour colour) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;

    void tapWhileStarting (TempoTapper*) override;
    void tapperReset (TempoTapper*) override;
    void tempoTapped (double bpm) override;
    void tempoEstimated (TempoTapper*, double bpm) override;
    void tapperBeat (TempoTapper*) override;
    void tapperError (TempoTapper*) override;
    void tapperValidating (TempoTapper*) override;
    void tapperValidated (TempoTapper*) override;
    void tapperDiscarded (TempoTapper*) override;

    void flashEnded() override { repaint(); }
    void languageChanged (babylon::Localisation&) override;

private:
    int getTextWidth() const;
    void showValidate (bool shouldShow);

    double keptTempo = 0.0;
    bool hover = false;
    juce::Label label { "bpmDisplay" };
    TempoTapper* tapper = nullptr;
    juce::Image icon;
    int integerDigits = 3;
    int decimals = 2;
    bool leftAligned;
    std::unique_ptr<LoadingBar> progressBar;
    DruvoButton validateButton { "valid", 2 };
    DruvoLookAndFeel validateLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoEditor)
};

class PitchDisplay : public juce::Component
{
public:
    PitchDisplay();
    ~PitchDisplay() override;

    void setValue (double ratio);
    double getValue() const noexcept { return value; }
    void setFormat (int integerDigits, int decimals);
    int getIntegerDigits() const noexcept { return integerDigits; }
    int getDecimals() const noexcept { return decimals; }

    /** The percentage text, with "+" above and "-" below zero. */
    juce::String getText() const;
    static juce::String formatPercentage (double ratio, int integerDigits, int decimals);

    void paint (juce::Graphics&) override;

private:
    double value = 1000.0;
    int integerDigits = 3;
    int decimals = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDisplay)
};
}
