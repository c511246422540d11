#pragma once

// The look-and-feel of the Info pane: the collection panel's drawing with
// darker backgrounds, grey-blue value texts and rounded flat buttons, and the
// names of the Info sections' colours.

#include <gorvi/gorvi_CollectionRepositoryLookAndFeel.h>

namespace gorvi
{
/** The colour ids of the Info sections ("InfoSection"). */
namespace InfoSectionColourIds
{
enum
{
    backgroundGradientStart = 0x20900100,
    backgroundGradientStop = 0x20900101,
    linesGradientStart = 0x20900102,
    linesGradientStop = 0x20900103,
    valueText = 0x20900104,
};
}

/** The repository colour names and the five of the Info sections. */
class InfoLookAndFeelColourCatalog : public tracks::RepositoryLookAndFeelColourCatalog
{
public:
    static InfoLookAndFeelColourCatalog& getInstance();

private:
    InfoLookAndFeelColourCatalog();
};

class InfoLookAndFeel : public CollectionRepositoryLookAndFeel
{
public:
    InfoLookAndFeel();
    ~InfoLookAndFeel() override;

    /** A rounded rectangle (corner 5) in the background, contrasted while
        held or under the mouse, at half alpha when disabled; an orange
        outline while the button has the keyboard focus. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool mouseOver,
                               bool down) override;
    /** The text in a plain 14-px font, centred on at most two lines, in the
        button's text colour (half alpha when disabled). */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool mouseOver, bool down) override;

    const lube::LubeLookAndFeelColourCatalog& getColourCatalog() const override;

    /** The grey-blue of values, labels and typed texts. */
    static constexpr juce::uint32 valueTextColour = 0xFFB8C0CA;
};
} // namespace gorvi
