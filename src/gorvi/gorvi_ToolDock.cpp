#include <gorvi/gorvi_ToolDock.h>

#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>

namespace gorvi
{
ToolButton::ToolButton (const juce::String& name, juce::Component* toolPanel, int width)
    : juce::DrawableButton (name, juce::DrawableButton::ImageAboveTextLabel), panel (toolPanel), panelWidth (width)
{
    setButtonText (juce::translate (name));
    setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00FFFFFF));
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00FFFFFF));
    setColour (juce::DrawableButton::textColourId, juce::Colour (0xFFFFFFFF));
    setClickingTogglesState (panel != nullptr);
}

ToolButton::~ToolButton() = default;

bool ToolButton::isHighlighted() const
{
    return getToggleState() || isDown();
}

void ToolButton::paint (juce::Graphics& g)
{
    if (auto* lf = stuff::findRepositoryLookAndFeel (*this))
        lf->drawNodeDockButtonOverlay (g, getWidth(), getHeight(), isHighlighted());
    juce::DrawableButton::paint (g);
}

void ToolButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (auto* lf = stuff::findRepositoryLookAndFeel (*this))
        lf->drawNodeDockButton (*this, g, isHighlighted());
}

void ToolButton::languageChanged (babylon::Localisation&)
{
    setButtonText (juce::translate (getName()));
}

void ToolButton::buttonStateChanged()
{
    juce::DrawableButton::buttonStateChanged();
    // The look-and-feel draws the image itself.
    for (auto* child : getChildren())
        child->setVisible (false);
}

InfoToolButton::InfoToolButton (juce::Component* infoPane, int width) : ToolButton ("Info", infoPane, width)
{
    if (auto* icons = druvo::TrackStatusIcons::getInstance())
        if (auto icon = icons->getInformationIcon())
            if (auto* drawable = icon->getDrawable())
                setImages (drawable);
}

//==============================================================================
ToolDock::ToolDock()
{
    addChildComponent (separator);
    setSize (columnWidth, getHeight());
}

ToolDock::~ToolDock()
{
    // The tools and their panels are the dock's children; the separator is a member.
    removeChildComponent (&separator);
    deleteAllChildren();
}

void ToolDock::addTool (juce::Component* component, bool fixed)
{
    addAndMakeVisible (component);
    column.addComponent (component, fixed ? fixedItemHeight : skarn::LayoutManager::stretch);
    resized();
}

void ToolDock::restoreActiveTool (ToolButton* button)
{
    addAndMakeVisible (button);
    button->addListener (this);
    column.addComponent (button, fixedItemHeight);
    resized();

    if (auto* settings = program::getSettings())
        if (settings->hasSetting (activeToolSettingId)
            && settings->getValue (activeToolSettingId).getString() == button->getName())
            button->triggerClick();
}

int ToolDock::getWantedWidth() const noexcept
{
    if (activeButton != nullptr && activeButton->getPanel() != nullptr)
        return activeButton->getPanelWidth() + columnWidth + 2;
    return columnWidth;
}

void ToolDock::resized()
{
    const int h = getHeight();
    column.layOut ({ getWidth() - columnWidth, 0, columnWidth, h });

    if (activeButton != nullptr && activeButton->getPanel() != nullptr)
    {
        separator.setBounds (0, 0, 1, h);
        activeButton->getPanel()->setBounds (1, 0, activeButton->getPanelWidth(), h);
    }
}

void ToolDock::paint (juce::Graphics& g)
{
    const int x = getWidth() - columnWidth;
    if (auto* lf = stuff::findRepositoryLookAndFeel (*this))
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, 0);
        g.reduceClipRegion (0, 0, columnWidth, getHeight());
        lf->drawNodeDockBackground (g, columnWidth, getHeight(), false, false);
    }
    g.setColour (findColour (stuff::RepositoryColourIds::nodeDockOutline));
    g.fillRect (x, 0, 1, getHeight());
}

void ToolDock::buttonClicked (juce::Button* clicked)
{
    activeButton = nullptr;
    auto* button = dynamic_cast<ToolButton*> (clicked);
    if (button == nullptr)
        return;
    auto* panel = button->getPanel();
    if (panel == nullptr)
    {
        if (auto* action = dynamic_cast<ToolActionButton*> (button))
            action->performAction();
        return;
    }

    if (panel->getParentComponent() != this)
        addChildComponent (panel);

    auto* settings = program::getSettings();
    if (button->getToggleState())
    {
        activeButton = button;
        for (auto* child : getChildren())
            if (auto* other = dynamic_cast<ToolButton*> (child))
                if (other != button && other->getPanel() != nullptr && other->getPanel()->isVisible())
                {
                    other->setToggleState (false, juce::dontSendNotification);
                    other->getPanel()->setVisible (false);
                }
        setSize (button->getPanelWidth() + columnWidth + 2, getHeight());
        panel->setVisible (true);
        separator.setVisible (true);
        if (settings != nullptr)
            settings->setValue (activeToolSettingId, settings::PropertyValue (button->getName()));
    }
    else
    {
        setSize (columnWidth, getHeight());
        panel->setVisible (false);
        separator.setVisible (false);
        if (settings != nullptr)
            settings->resetToDefault (activeToolSettingId);
    }
    resized();

    if (auto* parent = getParentComponent())
        parent->resized();
}
}
