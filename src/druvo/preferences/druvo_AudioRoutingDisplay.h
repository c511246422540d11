#pragma once

// The picture of the output routing on the audio page of the preferences: at
// the top the sound card's stereo outputs ("SOUNDCARD"), at the bottom the
// program's six stereo buses ("TANDRO MIXER": master, cue, channels A to D),
// each a slot with a left and a right channel box, and a curve from every bus
// channel to the output channel that the routing preset sends it to.
// Hovering a box highlights its links. It only shows; it changes nothing.
// Message thread only.

#include <core/core_IndexMapping.h>
#include <druvo/widgets/druvo_SlotComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace settings { class SettingsManager; }

namespace druvo
{
class SessionRoutingAudioProcessor;

/** The output (1 to 3) that takes the lowest, second and third active output
    pair for an "outputChannelOrder" row 0 to 5 (other values count as 0). */
const std::array<int, 3>& outputOrderForMode (int mode);

class AudioRoutingConfigDisplay : public juce::Component,
                                  public juce::ChangeListener,
                                  public StereoSlotComponentListener
{
public:
    /** Follows the given routing configuration (by default the running
        session's) and reads "outputChannelOrder" from the given settings (by
        default the program's); either may be missing. */
    explicit AudioRoutingConfigDisplay (SessionRoutingAudioProcessor* routing = nullptr,
                                        settings::SettingsManager* settings = nullptr);
    ~AudioRoutingConfigDisplay() override;

    /** The device's active output channels: each goes to the output pair and
        side that "outputChannelOrder" gives it; then the output labels. */
    void setRouting (const juce::BigInteger& activeOutputChannels);
    void setPageColour (juce::Colour colour);

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void slotHovered (StereoSlotComponent& slot, bool leftHighlighted, bool rightHighlighted) override;
    void slotExited (StereoSlotComponent& slot) override;

    static juce::String getSourceName (int pair);
    juce::String getOutputName (int pair) const;
    void updateOutputLabels();

    void resized() override;
    void paint (juce::Graphics& g) override;

    // What the tests look at.
    int getOutputChannel (int entry) const { return outputChannels[(size_t) entry]; }
    int getNumSourceSlots() const noexcept { return (int) sources.size(); }
    int getNumOutputSlots() const noexcept { return (int) outputs.size(); }
    StereoSlotComponent& getSourceSlot (int pair) { return *sources[(size_t) pair]; }
    StereoSlotComponent& getOutputSlot (int pair) { return *outputs[(size_t) pair]; }
    const juce::Path& getLinkPath (int sourceChannel) const { return links[(size_t) sourceChannel]; }
    juce::Colour getLinkColour (int sourceChannel) const { return linkColours[(size_t) sourceChannel]; }

private:
    void updatePaths();
    void paintBox (juce::Graphics& g, juce::Rectangle<int> box, juce::Rectangle<int> titleArea, bool gapOnTop,
                   const juce::String& title) const;

    SessionRoutingAudioProcessor* routing;
    bool followsSession;
    settings::SettingsManager* settings;
    std::array<int, 6> outputChannels;
    std::vector<std::unique_ptr<StereoSlotComponent>> sources, outputs;
    std::vector<int> sourceHighlights, outputHighlights;
    core::IndexMapping::Map routes;
    std::vector<juce::Path> links;
    std::vector<juce::Colour> linkColours;
    juce::Rectangle<int> topBox, bottomBox, topTitle, bottomTitle;
    float border = 5.0f;
    float linkWidth = 0.4f;
    juce::Colour baseColour;
    juce::Colour pageColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRoutingConfigDisplay)
};
} // namespace druvo
