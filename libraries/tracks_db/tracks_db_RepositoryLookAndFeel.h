#pragma once

// The look-and-feel of the collection's views: the track browser's plus the
// buttons and background of the autoplay control bar. The base makes no
// buttons; the browser's look-and-feel does.

#include <tracks/tracks_RepositoryLookAndFeel.h>

namespace tracks_db
{
class RepositoryLookAndFeel : public tracks::RepositoryLookAndFeel
{
public:
    RepositoryLookAndFeel() = default;
    ~RepositoryLookAndFeel() override = default;

    /** New autoplay bar buttons, owned by the caller; null in the base. */
    virtual std::unique_ptr<juce::DrawableButton> createAutoplayPlayButton() { return {}; }
    virtual std::unique_ptr<juce::DrawableButton> createAutoplayTargetButton() { return {}; }
    virtual std::unique_ptr<juce::DrawableButton> createAutoplayPreviousButton() { return {}; }
    virtual std::unique_ptr<juce::DrawableButton> createAutoplayNextButton() { return {}; }
    virtual std::unique_ptr<juce::DrawableButton> createAutoplayRepeatButton() { return {}; }
    virtual std::unique_ptr<juce::DrawableButton> createAutoplayShuffleButton() { return {}; }
    virtual std::unique_ptr<juce::DrawableButton> createAutoplaySyncButton() { return {}; }
    /** The bar's background over its bounds; nothing in the base. */
    virtual void drawAutoplayControlBarBackground (juce::Graphics&, juce::Rectangle<int>) {}
};
}
