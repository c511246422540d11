#pragma once

// The hand-over of a deck's or a pad's source to its audio-thread engine: the
// message thread publishes the source, and the audio thread takes it at the
// start of its next block. The message thread looks after each wait of the
// behaviour in use (1 ms by default) whether it was taken, up to
// handOverTries times (about a second); a source not taken by then is
// withdrawn by the caller, which keeps what it had and reports
// handOverLoadError.

#include <functional>

namespace druvo
{
/** How many times the hand-over looks whether the audio thread took it. */
inline constexpr int handOverTries = 1000;

/** The load error of a hand-over that the audio thread did not take (the
    decks' and the pads' noAudioThread). */
inline constexpr int handOverLoadError = 7;

/** Publishes, then waits until taken() answers true, at most handOverTries
    waits. Answers taken() at the end. Message thread. */
bool handOverToAudioThread (const std::function<void()>& publish, const std::function<bool()>& taken);
} // namespace druvo
