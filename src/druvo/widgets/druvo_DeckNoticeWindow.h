#pragma once

// A deck's word that needs no answer, in a small window of its own above the
// main window: the skin's passing-message look, shown until it is clicked.
// It blocks nothing: the main window keeps every click and the keyboard, so
// the DJ plays on with the other decks while it shows.

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
/** Shows the notice (message thread); notices shown together stack below one another. */
void showDeckNoticeWindow (const juce::String& title, const juce::String& message);

/** Says the word where the DJ looks: written to the log, then shown as the
    behaviour's showDeckNotice shows it, else in a notice window (message thread). */
void tellDeckNotice (const juce::String& title, const juce::String& message);

/** The notices showing now (message thread). */
int getNumDeckNoticeWindows();

/** Closes every notice (message thread; the program's end closes them too). */
void closeDeckNoticeWindows();
} // namespace druvo
