#include <audio/audio_Unit.h>

namespace audio
{
void BusUnit::configureBuses (BusLayout& layout)
{
    for (int i = 0; i < channels; ++i)
    {
        layout.addInput ("Input" + juce::String (i));
        layout.addOutput ("Output" + juce::String (i));
    }
}
}
