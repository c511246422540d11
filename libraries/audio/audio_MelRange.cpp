#include <audio/audio_MelRange.h>

#include <cmath>

namespace audio
{
double hertzToMel (double hz) noexcept
{
    return 1127.01048 * std::log (1.0 + hz / 700.0);
}

double melToHertz (double mel) noexcept
{
    return 700.0 * (std::exp (mel / 1127.01048) - 1.0);
}
}
