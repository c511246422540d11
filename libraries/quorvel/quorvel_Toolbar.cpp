#include "quorvel_Toolbar.h"

#include "quorvel_SettingIds.h"

#include <maquillage/maquillage_LayoutComponentFactory.h>
#include <maquillage/maquillage_LayoutManager.h>

namespace quorvel
{
namespace
{
constexpr const char* limiterOnTip = "Disable Output Limiter";
constexpr const char* limiterOffTip = "Enable Output Limiter";

// One picture of the limiter button: a rounded plate whose lamp is lit or
// dark, lighter under the mouse and darker while pressed.
juce::Image drawLimiterPicture (int width, bool lit, float brightness)
{
    juce::Image image (juce::Image::ARGB, width, 21, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat().reduced (0.5f);
    const auto plate = juce::Colour (0xff2a2d31).withMultipliedBrightness (brightness);
    g.setColour (plate);
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (juce::Colour (0xff141517));
    g.drawRoundedRectangle (area, 2.0f, 1.0f);
    const auto lamp = lit ? juce::Colour (0xffff8a1c).withMultipliedBrightness (brightness)
                          : juce::Colour (0xff4a3a2a);
    if (width <= 7)
    {
        g.setColour (lamp);
        g.fillRoundedRectangle (juce::Rectangle<float> (2.0f, 4.0f, 3.0f, 13.0f), 1.0f);
    }
    else
    {
        g.setColour (lamp.withAlpha (lit ? 0.35f : 0.15f));
        g.drawRoundedRectangle (area.reduced (1.5f), 2.0f, 1.0f);
        // The overlay carries the button's caption: the faces under it are lamps only.
        g.setColour (lit ? lamp : juce::Colour (0xffa0a0a0));
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText ("LIM.", area, juce::Justification::centred, false);
    }
    return image;
}
} // namespace

void Toolbar::setLimiterImages (druvo::DruvoButton& button)
{
    using Slot = druvo::DruvoButton::Slot;
    // Faces of state 0 and 1: normal, over, over and pressed.
    const struct { int slot; bool lit; float brightness; } faces[] = {
        { Slot::faceNormal, false, 1.0f },          // A
        { Slot::faceOver, false, 1.25f },           // B
        { Slot::faceOverPressed, false, 0.8f },     // E
        { Slot::faceNormal + 1, true, 1.0f },       // C
        { Slot::faceOver + 1, true, 1.25f },        // D
        { Slot::faceOverPressed + 1, true, 0.8f },  // F
    };
    for (const auto& face : faces)
        button.setImage (face.slot, drawLimiterPicture (7, face.lit, face.brightness));
    const auto off = drawLimiterPicture (56, false, 1.0f); // G
    const auto on = drawLimiterPicture (56, true, 1.0f);   // H
    for (const int slot : { (int) Slot::overlayNormal, (int) Slot::overlayOver, (int) Slot::overlayOverPressed })
    {
        button.setImage (slot, off);
        button.setImage (slot + 1, on);
    }
}

Toolbar::Toolbar (settings::SettingsManager& s, control::ControlCenter* centre, maquillage::LayoutManager* l)
    : settings (s), layout (l)
{
    // The recorder panel: only for a recording page without its option.
    if (wantsRecorderPanel (settings))
    {
        druvo::DefaultRecorderSkin recorderSkin;
        druvo::RecorderComponent::Options recorderOptions;
        recorderOptions.settings = &settings;
        recorderOptions.layout = layout;
        recorderPanel = std::make_unique<druvo::RecorderComponent> (recorderSkin, recorderOptions);
    }
    menuBarModel = std::make_unique<QuorvelMenuBar> (centre, &settings);
    menuBar = std::make_unique<juce::MenuBarComponent> (menuBarModel.get());
    menuBar->setName ("menuBar");
    menuBar->setVisible (true);

    limiter = std::make_unique<druvo::DruvoButton> ("LIM.", 2);
    limiter->setName ("limiter");
    limiter->setTooltip ("Enable/Disable Limiter");
    setLimiterImages (*limiter);
    limiter->addListener (this);

    clock = std::make_unique<druvo::DigitalClock>();
    clock->setName ("digitalClock");

    if (layout != nullptr)
    {
        layout->registerComponentPlugin (menuBar.get(), "menuBar");
        layout->registerComponentPlugin (limiter.get(), "limiter");
        layout->registerComponentPlugin (clock.get(), "digitalClock");
    }

    settings.addListener (this);
    settings.sendAllSettings (*this);
}

Toolbar::~Toolbar()
{
    settings.removeListener (this);
    recorderPanel.reset();
    limiter->removeListener (this);
    if (layout != nullptr)
        for (juce::Component* part : { (juce::Component*) clock.get(), (juce::Component*) limiter.get(), (juce::Component*) menuBar.get() })
            layout->getFactory().unregisterNativeComponent (part);
    limiter.reset();
    clock.reset();
    menuBar.reset();
    menuBarModel.reset();
}

void Toolbar::buttonClicked (juce::Button* button)
{
    if (button != limiter.get() || ! settings.hasSetting (SettingIds::limiterEnabled))
        return;
    settings.setValue (SettingIds::limiterEnabled,
                       settings::PropertyValue (! settings.getValue (SettingIds::limiterEnabled).getBool()));
}

void Toolbar::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != SettingIds::limiterEnabled)
        return;
    limiter->setOn (manager.getValue (id).getBool());
    limiter->setTooltip (limiter->isOn() ? limiterOnTip : limiterOffTip);
}
} // namespace quorvel
