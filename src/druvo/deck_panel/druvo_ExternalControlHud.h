#pragma once

// One control deck's overlay (side 0 left, 1 right): its two player buttons,
// its signal meter, its phase scope and its deck view, registered with the
// skin under their ids and handed to the external-control engine, which
// feeds the meter, the scope and the view.

#include <tracks_db/tracks_db_AutoPlaylistControllerListener.h>

#include <juce_core/juce_core.h>

#include <memory>

namespace settings { class SettingsManager; }
namespace juce { class AudioDeviceManager; }

namespace druvo
{
class ControlMediaManager;
class DeckControlButton;
class DeckComponent;
class ExternalControlPhaseMeter;
class ExternalControlVuMeter;

class ExternalControlHud : public tracks_db::AutoPlaylistControllerListener
{
public:
    /** The engine and the device manager may be none (tests). */
    ExternalControlHud (int side, settings::SettingsManager* settings, ControlMediaManager* engine,
                        juce::AudioDeviceManager* deviceManager);
    ~ExternalControlHud() override;

    /** While autoplay runs the player buttons are off and take no clicks. */
    void autoplayStateChanged (bool running) override;

    /** "aDeck1" / "aDeck2" and so on. */
    static juce::String idOf (const char* stem, int side) { return stem + juce::String (side + 1); }

    int getSide() const noexcept { return side; }
    DeckControlButton& getDeckAButton() const noexcept { return *deckA; }
    DeckControlButton& getDeckBButton() const noexcept { return *deckB; }
    ExternalControlPhaseMeter& getPhaseMeter() const noexcept { return *phaseMeter; }
    ExternalControlVuMeter& getLevelMeter() const noexcept { return *levelMeter; }
    DeckComponent& getDeckView() const noexcept { return *deckView; }

private:
    int side;
    ControlMediaManager* engine;
    std::unique_ptr<DeckControlButton> deckA, deckB;
    ExternalControlPhaseMeter* phaseMeter = nullptr; // the deck view's
    std::unique_ptr<ExternalControlVuMeter> levelMeter;
    std::unique_ptr<DeckComponent> deckView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControlHud)
};
} // namespace druvo
