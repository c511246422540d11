#include <druvo/druvo_TempoTapper.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
void TempoTapper::addListener (TempoTapperListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void TempoTapper::removeListener (TempoTapperListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void TempoTapper::setRange (double low, double high) noexcept
{
    minimum = std::min (low, high);
    width = std::abs (high - low);
}

void TempoTapper::reportTempo (double bpm)
{
    auto copy = listeners;
    for (auto* l : copy)
        l->tempoTapped (bpm);
}
} // namespace druvo
