#pragma once

// The title and the artist of the track on one deck, each on a line of its
// own that scrolls when the text is too wide; with no track, an invitation to
// drop one; while the deck opens a file, "Loading" and the new track's title.
// It follows the deck's track changes and the track's own edits
// (a rename in the collection shows at once), and hands the texts to its deck
// panel for the external control devices.

#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/widgets/druvo_ExtendedComponent.h>
#include <druvo/widgets/druvo_ScrollingTextDisplay.h>

#include <babylon/babylon_LocalisationListener.h>
#include <core/core_RefCounted.h>
#include <stuff/stuff_Row.h>

namespace tracks { class Track; }

namespace druvo
{
class PlayerPanel;

class InfoDisplay : public ExtendedComponent<>,
                    public TrackChangeListener,
                    public babylon::LocalisationListener,
                    public stuff::RowListener,
                    private juce::AsyncUpdater,
                    private juce::Timer
{
public:
    InfoDisplay (juce::Colour textColour, bool isDeckA);
    ~InfoDisplay() override;

    /** The panel that receives the output texts; none leaves them unsent. */
    void setOwner (PlayerPanel* panel) noexcept { owner = panel; }

    /** Shows the texts of the attached track, or the invitation. */
    void update();

    ScrollingTextDisplay& getTitleLine() noexcept { return title; }
    ScrollingTextDisplay& getArtistLine() noexcept { return artist; }
    tracks::Track* getTrack() const noexcept { return track.get(); }

    /** "Drop a track here...", translated. */
    static juce::String getInvitation();

    static constexpr int slowOpenMs = 5000;

    void resized() override;

    // The deck: a new track (or none) after every load and unload.
    void trackChanged (Player*) override;
    /** While the deck opens a track's file: "Loading..." and its title, in
        place of the track the deck still holds; "Waiting for the disk..."
        once that has taken longer than slowOpenMs. */
    void loadingStateChanged (Player*, bool loading, bool loaded) override;

    void rowChanged (stuff::Row*, lube::Id, const lube::Value&) override;
    void languageChanged (babylon::Localisation&) override;

private:
    void handleAsyncUpdate() override { update(); }
    void timerCallback() override;
    void attach (tracks::Track* newTrack);
    void showInvitation();

    ScrollingTextDisplay title, artist;
    core::Ref<tracks::Track> track;
    core::Ref<tracks::Track> opening;
    bool slowOpen = false;
    bool deckA;
    PlayerPanel* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoDisplay)
};
} // namespace druvo
