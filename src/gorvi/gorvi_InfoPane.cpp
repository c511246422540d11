#include <gorvi/gorvi_InfoPane.h>
#include <gorvi/gorvi_InfoLookAndFeel.h>
#include <gorvi/gorvi_InfoSectionFactory.h>
#include <gorvi/gorvi_Module.h>

#include <stuff/stuff_RepositoryRegistry.h>

#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

namespace gorvi
{
InfoContentComponent::InfoContentComponent() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    setName ("InfoContentComponent");
    addPort (&uriInput);
}

InfoContentComponent::~InfoContentComponent()
{
    removePort (&uriInput);
    uriInput.disconnect();
    clear();
    if (auto* factory = InfoSectionFactory::getExistingInstance())
        factory->releaseRows();
}

void InfoContentComponent::portsChanged() { showSelection (uriInput.getValue()); }

void InfoContentComponent::showSelection (const stuff::Uri& uri)
{
    core::Ref<stuff::Node> node;
    core::Ref<stuff::Rows> rows;
    if (uri.isValid())
    {
        node = stuff::RepositoryRegistry::getNode (uri);
        // A list that is gone (deleted, its repository closed) shows nothing.
        if (node != nullptr)
            rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    }
    const int count = countClassOf (rows != nullptr ? rows->getSize().get() : 0);
    auto* factory = InfoSectionFactory::getInstance();

    if (! built || node != shownNode || count != shownCount)
    {
        clear();
        if (factory != nullptr)
        {
            const auto sections = factory->createSections (uri, rows.get());
            factory->releaseRows();
            for (auto* section : sections)
                addSection (section->getId(), section->getTitle(), section);
        }
        shownNode = node;
        shownCount = count;
        built = true;
        ++rebuilds;
        restoreOpenSections();
    }

    for (int i = 0; i < getNumSections(); ++i)
        if (auto* section = dynamic_cast<InfoSection*> (getSection (i)))
            section->setRows (rows.get());
    layout();
    showingMayHaveChanged();
}

void InfoContentComponent::restoreOpenSections()
{
    if (auto* settings = program::getSettings())
        applyStateText (settings->getValue (infoSectionsSetting).getString());
    layout();
    showingMayHaveChanged();
}

void InfoContentComponent::applyStateText (const juce::String& text)
{
    // A hand-edited setting is outside input: the safe reader, and a text
    // that does not read leaves every section as it is.
    if (auto state = xmlsafe::parse (text, "Info Sections"); state.element != nullptr)
        restoreState (*state.element);
}

juce::String InfoContentComponent::makeStateText() const
{
    auto state = saveState (InfoSectionFactory::getSectionIds());
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    return state->toString (format);
}

void InfoContentComponent::sectionToggled (int)
{
    // The list lays the section out after this hook: show it now, so that its
    // widgets, which only read while showing, take the rows.
    layout();
    showingMayHaveChanged();
    if (auto* settings = program::getSettings())
        settings->setValue (infoSectionsSetting, settings::PropertyValue (makeStateText()));
}

void InfoContentComponent::languageChanged (babylon::Localisation&)
{
    for (int i = 0; i < getNumSections(); ++i)
        if (auto* section = dynamic_cast<InfoSection*> (getSection (i)))
            setSectionTitle (i, section->getTitle());
}

void InfoContentComponent::lookAndFeelChanged()
{
    if (dynamic_cast<InfoLookAndFeel*> (&getLookAndFeel()) != nullptr)
    {
        lube::Style style;
        style.setTextColour (findColour (InfoSectionColourIds::valueText));
        setStyle (style);
    }
}

//==============================================================================
void InfoPaneViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (auto* viewed = getViewedComponent())
        if (viewed->getWidth() != getMaximumVisibleWidth())
            viewed->setBounds (0, 0, getMaximumVisibleWidth(), viewed->getHeight());
}

InfoPane::InfoPane()
{
    setName ("InfoPane");
    addAndMakeVisible (header);
    addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&content, false);
    content.uriInput.connect (&selectionInput, true);
}

InfoPane::~InfoPane()
{
    content.uriInput.disconnect();
    viewport.setViewedComponent (nullptr, false);
}

void InfoPane::resized()
{
    header.setBounds (3, 0, getWidth() - 3, 25);
    viewport.setBounds (3, 25, getWidth() - 3, getHeight() - 25);
    content.setSize (viewport.getMaximumVisibleWidth(), content.getHeight());
    content.layout();
}

void InfoPane::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (0x2020010D));
    g.setColour (findColour (0x20100100));
    g.fillRect (0, 0, 3, getHeight());
    g.setColour (findColour (0x20100102));
    g.drawLine (2.0f, 25.0f, 2.0f, (float) getHeight());
}
} // namespace gorvi
