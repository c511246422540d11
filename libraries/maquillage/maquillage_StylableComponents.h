#pragma once

// The stylable contents of the generic skin tags: "empty", "debug-block" and "block".

#include "maquillage_ComponentAdditionalBehaviour.h"
#include "maquillage_Painters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace maquillage
{
/** "empty": fills itself with its background colour, pink when none is set. */
class StylableEmptyComponent : public juce::Component,
                               public ComponentAdditionalBehaviour
{
public:
    juce::String getTagName() const override { return "empty"; }
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    void paint (juce::Graphics&) override;

    juce::Colour getColour() const noexcept { return colour; }

private:
    juce::Colour colour { 0xFFFFC0CB };
};

/** "debug-block": a box in its background colour (a random one at every paint
    when none is set) labelled with its name and size. */
class StylableDebugComponent : public juce::Component,
                               public ComponentAdditionalBehaviour
{
public:
    juce::String getTagName() const override { return "debug-block"; }
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    void paint (juce::Graphics&) override;

    juce::String getLabel() const;

private:
    std::optional<juce::Colour> colour;
};

/** "block": the generic styled box with background, text and border. */
class StylableGenericComponent : public juce::ImageComponent,
                                 public ComponentAdditionalBehaviour
{
public:
    StylableGenericComponent();

    juce::String getTagName() const override { return "block"; }
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    void initialise (const LayoutComponentDescribedStyle&, const juce::String& text, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    void setText (const juce::String&) override;
    void setBackgroundColour (const juce::String&) override;
    void setControlValue (const control::ControlValue&) override;
    control::ControlValue getControlValue() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    BackgroundPainter& getBackgroundPainter() noexcept { return background; }
    TextPainter& getTextPainter() noexcept { return textPainter; }
    BorderPainter& getBorderPainter() noexcept { return border; }

private:
    void updateBuffering();

    BackgroundPainter background;
    TextPainter textPainter;
    BorderPainter border;
};
}
