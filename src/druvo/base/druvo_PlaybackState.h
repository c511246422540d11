#pragma once

// A deck's and a pad's playback state is a parameter of three steps: state k
// is stored as k / 2 (playing 0, stopped 0.5, the third state 1), as the
// controls, the video plug-in and a stored session see it.

namespace druvo
{
/** The stored value of a playback state (an enumerator of 0, 1 or 2). */
template <typename State>
constexpr float playbackValue (State state) noexcept
{
    return static_cast<float> (state) / 2.0f;
}

/** The playback state a stored value holds: the step it has reached, within the three. */
template <typename State>
constexpr State playbackStateOf (float value) noexcept
{
    const int step = static_cast<int> (value * 2.0f);
    return static_cast<State> (step < 0 ? 0 : (step > 2 ? 2 : step));
}
} // namespace druvo
