#include <druvo/widgets/druvo_Palette.h>

namespace druvo
{
void Palette::build (Palette& palette)
{
    static const juce::uint32 defaults[size] = { 0xFF151515, 0xFF444444, 0xFFCCCCCC, 0xFFF08730,
                                                 0xFFF0C830, 0xFFF04630, 0xFF00FF00, 0xFFFF0000 };
    for (int i = 0; i < size; ++i)
        palette.colours[i] = juce::Colour (defaults[i]);
}

const Palette& Palette::getDefault()
{
    static const Palette shared;
    return shared;
}

const juce::Colour& Palette::nearBlack() { return getDefault()[0]; }
const juce::Colour& Palette::darkGrey() { return getDefault()[1]; }
const juce::Colour& Palette::lightGrey() { return getDefault()[2]; }
const juce::Colour& Palette::orange() { return getDefault()[3]; }
const juce::Colour& Palette::yellow() { return getDefault()[4]; }
const juce::Colour& Palette::redOrange() { return getDefault()[5]; }
const juce::Colour& Palette::red() { return getDefault()[7]; }

juce::Colour getPaletteColour (int index) noexcept
{
    static const juce::uint32 markers[] = { 0xFFD3D3D3, 0xFF00CCCC, 0xFF99FF00, 0xFFCC0099, 0xFF0000CC,
                                            0xFF006600, 0xFF9966FF, 0xFFCC66FF, 0xFFFF6600 };
    if (index < 0 || index >= (int) std::size (markers))
        return juce::Colour (0xFF000000);
    return juce::Colour (markers[index]);
}
}
