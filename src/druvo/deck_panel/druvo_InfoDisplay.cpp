#include <druvo/deck_panel/druvo_InfoDisplay.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/deck_panel/druvo_PlayerPanelControls.h>

#include <skarn/skarn_GraphicsHelpers.h>
#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackProperties.h>

namespace druvo
{
namespace
{
juce::String infoTextOf (const tracks::Track& track, uint64_t property)
{
    const auto& value = track.getValue (lube::Id (property));
    return value.isDefined() ? value.getPresentationText() : juce::String();
}

void setLineFont (ScrollingTextDisplay& line, float height)
{
    const auto font = skarn::getArialFont (height);
    if (line.getFont (0) != font)
        line.setFont (0, font);
}
} // namespace

InfoDisplay::InfoDisplay (juce::Colour textColour, bool isDeckA)
    : title (ScrollingTextDisplay::wrap, isDeckA ? juce::Justification::centredRight : juce::Justification::centredLeft),
      artist (ScrollingTextDisplay::wrap, isDeckA ? juce::Justification::centredRight : juce::Justification::centredLeft),
      deckA (isDeckA)
{
    setName ("infoDisplay");
    for (auto* line : { &title, &artist })
    {
        line->setColour (mainColour, textColour);
        line->setColour (backgroundColour, juce::Colours::transparentBlack);
        addAndMakeVisible (*line);
    }
    title.setFont (0, skarn::getArialFont (18.0f));
    title.setJustification (juce::Justification::centred);
    title.setText (getInvitation());
}

InfoDisplay::~InfoDisplay()
{
    stopTimer();
    cancelPendingUpdate();
    attach (nullptr);
    removeAllChildren();
}

juce::String InfoDisplay::getInvitation() { return TRANS ("Drop a track here") + "..."; }

void InfoDisplay::resized()
{
    title.setBounds (0, 0, getWidth(), 20);
    artist.setBounds (0, 22, getWidth(), 20);
}

void InfoDisplay::attach (tracks::Track* newTrack)
{
    if (newTrack == track.get())
        return;
    if (track != nullptr)
        track->removeListener (this);
    track = core::Ref<tracks::Track> (newTrack);
    if (track != nullptr)
        track->addListener (this);
}

void InfoDisplay::trackChanged (Player* deck)
{
    attach (deck != nullptr ? deck->getTrack().get() : nullptr);
    update();
}

void InfoDisplay::loadingStateChanged (Player* deck, bool loading, bool)
{
    auto next = deck != nullptr && loading ? deck->getOpeningTrack() : core::Ref<tracks::Track>();
    if (next.get() == opening.get())
        return;
    opening = next;
    slowOpen = false;
    if (opening != nullptr)
        startTimer (slowOpenMs);
    else
        stopTimer();
    update();
}

void InfoDisplay::timerCallback()
{
    stopTimer();
    slowOpen = opening != nullptr;
    update();
}

void InfoDisplay::rowChanged (stuff::Row*, lube::Id, const lube::Value&)
{
    // A collection edit may come from a worker thread; the texts are drawn
    // on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        update();
    else
        triggerAsyncUpdate();
}

void InfoDisplay::showInvitation()
{
    setLineFont (title, 19.0f);
    title.setJustification (juce::Justification::centred);
    title.setText (getInvitation());
    artist.setText ({});
}

void InfoDisplay::update()
{
    juce::String texts[3];
    if (opening != nullptr)
    {
        const auto titleText = infoTextOf (*opening, tracks::property::name);
        setLineFont (title, 20.0f);
        setLineFont (artist, 20.0f);
        title.setJustification (deckA ? juce::Justification::centredRight : juce::Justification::centredLeft);
        title.setText (slowOpen ? TRANS ("Waiting for the disk") + "..." : TRANS ("Loading") + "...");
        artist.setText (titleText);
        repaint();
        return;
    }
    if (track != nullptr)
    {
        const auto titleText = infoTextOf (*track, tracks::property::name);
        const auto artistText = infoTextOf (*track, tracks::property::artist);
        texts[0] = titleText;
        texts[1] = artistText;
        texts[2] = titleText;
        setLineFont (title, 20.0f);
        setLineFont (artist, 20.0f);
        title.setJustification (deckA ? juce::Justification::centredRight : juce::Justification::centredLeft);
        title.setText (titleText);
        artist.setText (artistText);
    }
    else
    {
        showInvitation();
    }
    if (owner != nullptr)
    {
        owner->sendOutputText (PlayerControlIds::trackFriendlyName, texts[0]);
        owner->sendOutputText (PlayerControlIds::trackArtist, texts[1]);
        owner->sendOutputText (PlayerControlIds::trackTitle, texts[2]);
    }
    repaint();
}

void InfoDisplay::languageChanged (babylon::Localisation&)
{
    if (track == nullptr)
        showInvitation();
}
} // namespace druvo
