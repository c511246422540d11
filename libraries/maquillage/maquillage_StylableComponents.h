#pragma once

// The stylable contents of the generic skin tags: "empty", "debug-block" and "block".

#include "maquillage_ComponentAdditionalBehaviour.h"
#include "maquillage_DataSource.h"
#include "maquillage_Painters.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <skarn/skarn_HeavyWeightWindowComponent.h>

#include <memory>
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

namespace maquillage
{
/** "debug-edit": a plain text editor. */
class StylableDebugEditComponent : public juce::TextEditor,
                                   public ComponentAdditionalBehaviour
{
public:
    juce::String getTagName() const override { return "debug-edit"; }
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    bool wantsMouseClicks() override { return true; }
};

/** "debug-button": a plain text button showing a logic value as its toggle state. */
class StylableDebugButtonComponent : public juce::TextButton,
                                     public ComponentAdditionalBehaviour
{
public:
    juce::String getTagName() const override { return "debug-button"; }
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    bool wantsMouseClicks() override { return true; }
    void setText (const juce::String&) override;
    void setControlValue (const control::ControlValue&) override;
    control::ControlValue getControlValue() override;
};

/** The plain sliders of debug layouts, holding a proportion 0 to 1. */
class StylableDebugSliderComponent : public juce::Slider,
                                     public ComponentAdditionalBehaviour
{
public:
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    bool wantsMouseClicks() override { return true; }
    void setControlValue (const control::ControlValue&) override;
    control::ControlValue getControlValue() override;
};

class StylableDebugSliderComponentHorizontal : public StylableDebugSliderComponent
{
public:
    StylableDebugSliderComponentHorizontal() { setSliderStyle (LinearHorizontal); }
    juce::String getTagName() const override { return "debug-slider-horizontal"; }
};

class StylableDebugSliderComponentVertical : public StylableDebugSliderComponent
{
public:
    StylableDebugSliderComponentVertical() { setSliderStyle (LinearVertical); }
    juce::String getTagName() const override { return "debug-slider-vertical"; }
};

class StylableDebugSliderComponentRotary : public StylableDebugSliderComponent
{
public:
    StylableDebugSliderComponentRotary() { setSliderStyle (Rotary); }
    juce::String getTagName() const override { return "debug-slider-rotary"; }
};

/** "native" and "nativeDraggable": a place for a native window that a renderer
    of its own draws into (the video plug-in takes one by its id). Until a
    renderer takes it, it draws nothing: the skin also names the program's own
    widgets "native", and a place nobody filled stays as the skin around it.
    The draggable one drags its parent unless that is a full-screen layout
    component. */
class StylableHeavyWeightWindowComponent : public skarn::HeavyWeightWindowComponent,
                                           public ComponentAdditionalBehaviour
{
public:
    StylableHeavyWeightWindowComponent() { setOpaque (false); }
    juce::String getTagName() const override { return "native"; }
    bool wantsMouseClicks() override { return true; }
    bool isHeavyweight() override { return true; }
    void paint (juce::Graphics& g) override;
};

class StylableHeavyWeightWindowComponentWithDraggablePeer : public StylableHeavyWeightWindowComponent
{
public:
    juce::String getTagName() const override { return "nativeDraggable"; }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    bool canDragParent() const;
    juce::ComponentDragger dragger;
};

/** "webbrowser": the framework is built without its browser, so this shows the
    address its "url" parameter names. */
class StylableWebBrowserComponent : public juce::Component,
                                    public ComponentAdditionalBehaviour
{
public:
    juce::String getTagName() const override { return "webbrowser"; }
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    bool wantsMouseClicks() override { return true; }
    void paint (juce::Graphics&) override;
    const juce::String& getUrl() const noexcept { return url; }

private:
    juce::String url;
};
}

namespace maquillage
{
/** "canvas": draws the commands of its data source; without one (the engine
    keeps no data sources yet) a 40-pixel checkerboard of black and white. */
class StylableCanvasComponent : public juce::Component,
                                public ComponentAdditionalBehaviour
{
public:
    /** The name of the sample drawing the canvas offers as a data source. */
    static constexpr const char* sampleSourceName = "data://drawingSample";

    StylableCanvasComponent() = default;
    ~StylableCanvasComponent() override;

    juce::String getTagName() const override { return "canvas"; }
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    /** Also makes and registers the sample drawing (once per canvas). */
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    void paint (juce::Graphics&) override;
    void dataSourceChanged (DataSource*) override;
    void dataSourceSelectionChanged (DataSource*) override;

    DataSource* getSampleSource() const noexcept { return sampleSource.get(); }

private:
    std::unique_ptr<DataSource> sampleSource;
};
}
