#pragma once

// What the DJ is told about tag writes that did not reach their files (a
// full disk, a folder that allows no new file, a read-only or missing file,
// another program's change): one box for a burst of them, each reason with
// its files, once the writes have been quiet for a while; a file is named
// once a run unless a write of it succeeded since, or its disk fails (said
// at every write).

#include <tracks/tracks_TagFileWrite.h>

#include <juce_core/juce_core.h>

#include <functional>

namespace tracks_db
{
class TagWriteWarnings
{
public:
    /** Tells the title and message (message thread); the default shows a
        warning box. */
    using Teller = std::function<void (const juce::String& title, const juce::String& message)>;

    /** The file's write was not made for that reason (written and refused
        are not told). Any thread. */
    static void note (const juce::String& path, tracks::TagWriteOutcome outcome);
    /** A write of the file succeeded: a later failure of it is told again. Any thread. */
    static void noteWritten (const juce::String& path);

    /** Replaces the teller (tests); an empty one puts back the log line and
        the warning box. Message thread. */
    static void setTeller (Teller teller);
    /** The program closes: later notes are not told (the tagger's log line
        stays their word, their marks a next start's try); no timer or box
        is made while the framework goes. Any thread. */
    static void closing();

    /** Tells what waits now, without the quiet time (message thread). */
    static void tellNow();
    /** Forgets what waits and what was told, and a closing (tests). */
    static void reset();

    /** "The disk is full: 3 files' tags were not written." and the files,
        (for a file changed while a write waited: "The file was changed while
        a tag write waited: <file> kept as it is." a file),
        one a line, the first names of them ("and 2 more" for the rest).
        The box shows namesShown; the log line "Tags not written: ..." names
        every file. */
    static juce::String describe (tracks::TagWriteOutcome outcome, const juce::StringArray& paths, int names = namesShown);

    static constexpr int burstQuietMs = 3000;
    static constexpr int namesShown = 10;
};
}
