#pragma once

// "Add to New Playlist" and "Add to New Sample Bank": a name asked for (and
// asked again while the parent has a child of that name), the new list made
// under the parent, then the selection dropped onto it, in its order.

#include <stuff/stuff_Command.h>
#include <stuff/stuff_Uri.h>

#include <functional>

namespace tracks_db
{
/** Asks for a list's name (title, prompt, the name to edit); false when
    the user cancels. The program's asker is a modal window with a text
    editor "NameEditor", "OK" on Return and "Cancel" on Escape. */
using ListNameAsker = std::function<bool (const juce::String& title, const juce::String& prompt, juce::String& name)>;
/** Replaces the asker (tests answer without a window); an empty one puts
    the modal window back. */
void setListNameAsker (ListNameAsker asker);

class AddToNewListCommand : public stuff::Command
{
public:
    struct Texts { const char* defaultName; const char* firstPrompt; const char* title; const char* secondPrompt; };

    AddToNewListCommand (const stuff::Uri& selection, const stuff::Uri& parent, const juce::String& proposedName, const Texts& texts);
    /** Code 3 when the parent is gone, 0 "OK" when cancelled (nothing
        made); else the creation's failure or the drop's status. */
    std::unique_ptr<lube::CommandResult> execute() override;

    /** The list made by the last run, null before. */
    const stuff::Uri& getCreatedUri() const noexcept { return createdUri; }

private:
    stuff::Uri selection, parent;
    juce::String proposedName;
    Texts texts;
    stuff::Uri createdUri;
};

class AddToNewPlaylistCommand : public AddToNewListCommand
{
public:
    AddToNewPlaylistCommand (const stuff::Uri& selection, const stuff::Uri& parent, const juce::String& proposedName);
    juce::String getName() const override { return "add-new-playlist"; }
};

class AddToNewSampleBankCommand : public AddToNewListCommand
{
public:
    AddToNewSampleBankCommand (const stuff::Uri& selection, const stuff::Uri& parent, const juce::String& proposedName);
    juce::String getName() const override { return "add-new-samplebank"; }
};
class AutoPlaylistController;

/** "auto-blend-track": the first track of the rows goes to the autoplay
    controller with the player (0: the next one blended in, 1: deck A,
    2: deck B), which starts the mix with it or, while the mix runs, makes it
    the next one. Status 0 "OK" in every case; nothing on an empty selection. */
class AutoBlendTrackCommand : public stuff::Command
{
public:
    AutoBlendTrackCommand (AutoPlaylistController* controller, const stuff::Uri& rows, int player);
    juce::String getName() const override { return "auto-blend-track"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    AutoPlaylistController* controller;
    stuff::Uri rows;
    int player;
};
} // namespace tracks_db
