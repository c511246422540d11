#include "maquillage_StylableComponents.h"

#include "maquillage_GuiActionManager.h"
#include "maquillage_LayoutComponent.h"
#include "maquillage_XmlReader.h"

#include <cstdlib>

namespace maquillage
{
void StylableEmptyComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource*, bool shouldRepaint)
{
    colour = style.backgroundColor.isSet() ? style.backgroundColor.get() : juce::Colour (0xFFFFC0CB);
    if (shouldRepaint)
        repaint();
}

void StylableEmptyComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String&,
                                         SkinSource* provider, GuiActionManager*, const juce::XmlElement*)
{
    applyStyle (style, provider, false);
}

void StylableEmptyComponent::paint (juce::Graphics& g)
{
    if (! colour.isTransparent())
        g.fillAll (colour);
}

//==============================================================================
void StylableDebugComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource*, bool shouldRepaint)
{
    if (style.backgroundColor.isSet())
        colour = style.backgroundColor.get();
    else
        colour.reset();
    if (shouldRepaint)
        repaint();
}

void StylableDebugComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String&,
                                         SkinSource* provider, GuiActionManager*, const juce::XmlElement*)
{
    applyStyle (style, provider, false);
}

juce::String StylableDebugComponent::getLabel() const
{
    return getName() + " - " + juce::String (getWidth()) + "x" + juce::String (getHeight());
}

void StylableDebugComponent::paint (juce::Graphics& g)
{
    const auto fill = colour.has_value()
                          ? *colour
                          : juce::Colour ((juce::uint8) (std::rand() % 255), (juce::uint8) (std::rand() % 255),
                                          (juce::uint8) (std::rand() % 255));
    g.fillAll (fill);
    g.setColour (fill.contrasting (1.0f));

    const auto label = getLabel();
    const auto area = getLocalBounds();
    g.drawText (label, area, juce::Justification::centred, true);
    g.drawText (label, area, juce::Justification::bottomLeft, true);
    g.drawText (label, area, juce::Justification::bottomRight, true);
    g.drawText (label, area, juce::Justification::topLeft, true);
    g.drawText (label, area, juce::Justification::topRight, true);
}

//==============================================================================
StylableGenericComponent::StylableGenericComponent()
{
    textPainter.setOwner (this);
}

void StylableGenericComponent::updateBuffering()
{
    setBufferedToImage (background.hasContent() && textPainter.isStatic());
    setOpaque (background.isOpaque());
}

void StylableGenericComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource* provider,
                                           bool shouldRepaint)
{
    background.setStyle (style, provider);
    textPainter.setStyle (style, provider);
    border.setStyle (style, provider);
    updateBuffering();
    if (shouldRepaint)
        repaint();
}

void StylableGenericComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String& text,
                                           SkinSource* provider, GuiActionManager*, const juce::XmlElement*)
{
    textPainter.setOwner (this);
    applyStyle (style, provider, false);
    textPainter.setText (text);
    updateBuffering();
}

void StylableGenericComponent::setText (const juce::String& text)
{
    textPainter.setText (text);
    updateBuffering();
    repaint();
}

void StylableGenericComponent::setBackgroundColour (const juce::String& colourText)
{
    background.setBackgroundColour (colourText);
    updateBuffering();
    repaint();
}

void StylableGenericComponent::setControlValue (const control::ControlValue& value)
{
    if (value.getType() == control::ControlValue::stringType)
        setText (value.getString());
    else if (value.getType() == control::ControlValue::realType)
        setText (juce::String (value.getDouble()));
    else
        setText ({});
}

control::ControlValue StylableGenericComponent::getControlValue()
{
    return control::ControlValue::string (textPainter.getText());
}

void StylableGenericComponent::resized()
{
    background.setSize (getWidth(), getHeight());
    textPainter.setSize (getWidth(), getHeight());
    border.setSize (getWidth(), getHeight());
    updateBuffering();
}

void StylableGenericComponent::paint (juce::Graphics& g)
{
    background.paint (g);
    textPainter.paint (g);
    border.paint (g);
}
}

//==============================================================================
namespace maquillage
{
void StylableDebugEditComponent::applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool shouldRepaint)
{
    if (shouldRepaint)
        repaint();
}

void StylableDebugEditComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String& text,
                                             SkinSource* provider, GuiActionManager* engine, const juce::XmlElement*)
{
    applyStyle (style, provider, false);
    if (engine != nullptr)
        addListener (engine);
    juce::TextEditor::setText (text, false);
}

void StylableDebugButtonComponent::applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool shouldRepaint)
{
    if (shouldRepaint)
        repaint();
}

void StylableDebugButtonComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String& textToUse,
                                               SkinSource* provider, GuiActionManager* engine, const juce::XmlElement*)
{
    applyStyle (style, provider, false);
    if (engine != nullptr)
        addListener (engine);
    setButtonText (textToUse);
}

void StylableDebugButtonComponent::setText (const juce::String& textToUse)
{
    setButtonText (textToUse);
}

void StylableDebugButtonComponent::setControlValue (const control::ControlValue& value)
{
    setToggleState (value.getLogic() || (value.isInteger() && value.getInteger() != 0) || value.getDouble() > 0.5,
                    juce::dontSendNotification);
}

control::ControlValue StylableDebugButtonComponent::getControlValue()
{
    return control::ControlValue::logic (getToggleState());
}

void StylableDebugSliderComponent::applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool shouldRepaint)
{
    if (shouldRepaint)
        repaint();
}

void StylableDebugSliderComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String&,
                                               SkinSource* provider, GuiActionManager* engine,
                                               const juce::XmlElement* element)
{
    // The element's own tag chooses the style: "debug-slider-vertical" on a
    // "slider-horizontal" element is horizontal.
    const auto tag = element != nullptr ? element->getTagName() : juce::String();
    setSliderStyle (tag == "slider-vertical" ? LinearVertical : tag == "slider-rotary" ? Rotary : LinearHorizontal);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    if (engine != nullptr)
        addListener (engine);
    applyStyle (style, provider, false);
}

void StylableDebugSliderComponent::setControlValue (const control::ControlValue& value)
{
    setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, value.getDouble())), juce::dontSendNotification);
}

control::ControlValue StylableDebugSliderComponent::getControlValue()
{
    return control::ControlValue::normal (valueToProportionOfLength (getValue()));
}

void StylableHeavyWeightWindowComponent::paint (juce::Graphics& g)
{
    // Taken by a renderer, it is its place: grey until the window is made.
    if (getLock() != nullptr || getNativeHandle() != 0)
        skarn::HeavyWeightWindowComponent::paint (g);
}

bool StylableHeavyWeightWindowComponentWithDraggablePeer::canDragParent() const
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return false;
    if (auto* layout = dynamic_cast<LayoutComponent*> (parent))
        return layout->getDescribedStyle().isOnDesktop.get() < 2;
    return true;
}

void StylableHeavyWeightWindowComponentWithDraggablePeer::mouseDown (const juce::MouseEvent& e)
{
    if (canDragParent())
        dragger.startDraggingComponent (getParentComponent(), e.getEventRelativeTo (getParentComponent()));
}

void StylableHeavyWeightWindowComponentWithDraggablePeer::mouseDrag (const juce::MouseEvent& e)
{
    if (canDragParent())
        dragger.dragComponent (getParentComponent(), e.getEventRelativeTo (getParentComponent()), nullptr);
}

void StylableWebBrowserComponent::initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*,
                                              GuiActionManager*, const juce::XmlElement* element)
{
    if (element == nullptr)
        return;
    for (auto* child : element->getChildWithTagNameIterator ("param"))
        if (detail::hasAttribute (*child, "name") && detail::hasAttribute (*child, "value")
            && detail::getAttribute (*child, "name") == "url")
            url = detail::getAttribute (*child, "value");
}

void StylableWebBrowserComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::darkgrey);
    g.drawText (url, getLocalBounds().reduced (4), juce::Justification::centred, true);
}
}

namespace maquillage
{
void StylableCanvasComponent::applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool shouldRepaint)
{
    if (shouldRepaint)
        repaint();
}

StylableCanvasComponent::~StylableCanvasComponent()
{
    if (sampleSource == nullptr)
        return;
    if (auto* registry = DataSourceRegistry::getInstance())
        registry->unregisterDataSource (sampleSource.get());
    sampleSource.reset();
}

void StylableCanvasComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String&,
                                          SkinSource* provider, GuiActionManager*, const juce::XmlElement*)
{
    applyStyle (style, provider, false);
    if (sampleSource != nullptr)
        return;

    sampleSource = std::make_unique<DataSource> (sampleSourceName, 0);
    struct Sample
    {
        const char* command;
        const char* bounds;
        juce::uint32 colour;
    };
    static constexpr Sample samples[] = {
        { "fillRect", "100 100 100 100", 0xFFADFF2F },
        { "fillEllipse", "200 200 120 80", 0xFF0000FF },
        { "drawLine", "0 0 300 300", 0xFFFF0000 },
    };
    for (const auto& sample : samples)
    {
        juce::PropertySet item;
        item.setValue ("default", sample.command);
        item.setValue ("bounds", sample.bounds);
        item.setValue ("colour", juce::String::toHexString ((int) sample.colour).toUpperCase());
        sampleSource->addItem (item);
    }
    if (auto* registry = DataSourceRegistry::getInstance())
        registry->registerDataSource (sampleSource.get());
}

void StylableCanvasComponent::paint (juce::Graphics& g)
{
    auto* source = listenedSource;
    if (source == nullptr)
    {
        g.fillCheckerBoard (getLocalBounds().toFloat(), 40.0f, 40.0f, juce::Colours::black, juce::Colours::white);
        return;
    }

    g.fillAll (juce::Colours::black);
    for (int i = 0; i < source->getNumItems(); ++i)
    {
        const auto command = source->getItemValue (i, "default");
        const auto numbers = juce::StringArray::fromTokens (source->getItemValue (i, "bounds"), " ", {});
        const auto number = [&numbers] (int n) { return numbers[n].getIntValue(); };
        g.setColour (juce::Colour ((juce::uint32) source->getItemValue (i, "colour").getHexValue64()));
        const juce::Rectangle<int> area (number (0), number (1), number (2), number (3));
        if (command == "fillRect")
            g.fillRect (area);
        else if (command == "fillEllipse")
            g.fillEllipse (area.toFloat());
        else if (command == "drawLine")
            g.drawLine ((float) number (0), (float) number (1), (float) number (2), (float) number (3));
        else if (command == "drawVerticalLine")
            g.drawVerticalLine (number (0), (float) number (1), (float) number (3));
    }
}

void StylableCanvasComponent::dataSourceChanged (DataSource* source)
{
    if (source != nullptr && source == listenedSource)
        repaint();
}

void StylableCanvasComponent::dataSourceSelectionChanged (DataSource* source)
{
    if (source != nullptr && source == listenedSource)
        repaint();
}
}
