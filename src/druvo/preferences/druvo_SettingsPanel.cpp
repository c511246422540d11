#include <druvo/preferences/druvo_SettingsPanel.h>

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/preferences/druvo_MediaSettingsComponent.h>
#include <druvo/preferences/druvo_PageSlots.h>
#include <druvo/preferences/druvo_RecSettingsComponent.h>
#include <druvo/recorder/druvo_Recorder.h>
#include <druvo/widgets/druvo_Palette.h>

#include <lube/boxes/lube_ComponentBox.h>
#include <settings/settings_SettingsGroup.h>
#include <settings/settings_PropertyPage.h>
#include <settings/settings_SettingsManager.h>

#include <algorithm>

namespace druvo
{
namespace
{
/** The page's icon: a PNG of the given size, made once per page name and kept
    for the run (the framework's image cache is keyed by the data's address). */
const juce::MemoryBlock& pageIcon (const juce::String& name, int width, int height)
{
    static std::map<juce::String, juce::MemoryBlock> icons;
    auto& data = icons[name];
    if (data.isEmpty())
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            const auto area = image.getBounds().toFloat().reduced (6.0f, 3.0f);
            g.setColour (juce::Colour (0xff505050));
            g.fillRoundedRectangle (area, 6.0f);
            g.setColour (juce::Colours::white);
            g.setFont (area.getHeight() * 0.6f);
            g.drawText (name.substring (0, 1), area, juce::Justification::centred, false);
        }
        juce::MemoryOutputStream out (data, false);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    return data;
}

/** Where the page's visible parts reach, in its own coordinates: the parts
    that draw, a component without visible parts of its own or a viewport
    (what it holds is reached by its scrolling). What only holds parts does
    not count by its size: a page's fixed slot taller than its rows would
    make it scroll for nothing; an empty slot draws nothing. */
juce::Rectangle<int> reachOf (juce::Component& component, juce::Point<int> offset, juce::Rectangle<int> reach)
{
    for (auto* child : component.getChildren())
    {
        if (! child->isVisible() || child->getBounds().isEmpty())
            continue;
        const auto bounds = child->getBounds() + offset;
        const bool holdsParts = dynamic_cast<juce::Viewport*> (child) == nullptr
                                && std::any_of (child->getChildren().begin(), child->getChildren().end(), [] (auto* part)
                                                { return part->isVisible() && ! part->getBounds().isEmpty(); });
        if (holdsParts)
            reach = reachOf (*child, bounds.getPosition(), reach);
        else if (dynamic_cast<lube::ComponentSlot*> (child) == nullptr)
            reach = reach.isEmpty() ? bounds : reach.getUnion (bounds);
    }
    return reach;
}

/** What the base shows and deletes on a page change: it lends the cached page
    and gives it back when it goes. A page whose rows reach below (or above)
    the space it is given is made as tall as they need and scrolls. */
class PageHolder : public juce::Component
{
public:
    explicit PageHolder (juce::Component* p) : page (p)
    {
        viewport.setScrollBarsShown (false, false, true, false);
        viewport.setScrollBarThickness (scrollBarThickness);
        // Drawn to be seen on the page's light grey, not in the framework's faint default.
        viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, Palette::darkGrey().withAlpha (0.6f));
        viewport.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, Palette::darkGrey().withAlpha (0.12f));
        addAndMakeVisible (viewport);
        if (page != nullptr)
            viewport.setViewedComponent (page, false);
    }
    ~PageHolder() override { viewport.setViewedComponent (nullptr, false); }
    void resized() override
    {
        viewport.setBounds (getLocalBounds());
        if (page == nullptr)
            return;
        page->setBounds (getLocalBounds());
        // A page whose rows are centred moves them down as it grows: grown
        // by what still sticks out until nothing does (a few rounds).
        for (int round = 0; round < 32; ++round)
        {
            const auto reach = reachOf (*page, {}, {});
            const int over = juce::jmax (reach.getBottom() - page->getHeight(), -reach.getY());
            if (over <= 0)
                break;
            // As wide as before: the scroll bar lies over the page's margin
            // (a narrower page would cut its fixed-width slot at both sides).
            page->setSize (getWidth(), page->getHeight() + over + (round == 0 ? bottomMargin : 0));
        }
        // Grown only to bring rows down from above, a page may show them all:
        // it then stays as it is, without a scroll bar.
        const bool scrolls = reachOf (*page, {}, {}).getBottom() > getHeight();
        viewport.setScrollBarsShown (scrolls, false, scrolls, false);
        if (! scrolls)
            viewport.setViewPosition (0, 0);
    }
    juce::Viewport& getViewport() noexcept { return viewport; }

    static constexpr int scrollBarThickness = 8;
    static constexpr int bottomMargin = 8;

private:
    juce::Component* page;
    juce::Viewport viewport;
};
} // namespace

SettingsPanel::SettingsPanel (settings::SettingsManager& s) : settings (s)
{
    setButtonSize (62);
    juce::StringArray groups;
    settings.collectGroupNames (groups);
    firstGroup = groups[0];

    struct Button
    {
        juce::String name;
        int width, height;
        bool shown;
    };
    const Button table[] {
        { firstGroup, 56, 43, firstGroup.isNotEmpty() },
        { "Audio", 56, 43, settings.hasAudioPage() },
        { "Vinyl/CD", 56, 43, settings.isExternalControlPageEnabled() },
        { "Display", 63, 43, settings.hasDisplayPage() },
        { "Recording", 56, 43, settings.hasRecordingPage() },
        { "Keyboard", 56, 43, settings.hasKeyboardPage() },
        { "MIDI", 56, 43, settings.hasMidiPage() },
        { "Limiter", 57, 60, settings.hasLimiterPage() },
        { "Remote", 56, 43, settings.hasRemotePage() },
        { "Video", 57, 46, settings.hasVideoPage() },
    };
    for (const auto& button : table)
        if (button.shown)
            addPage (button.name, button.width, button.height);
    // A keyboard group without a page shows its button greyed.
    if (auto* keyboard = getButton ("Keyboard"))
        keyboard->setEnabled (settings.getKeyboardSettings()->hasEditor());

    if (settings.hasAudioPage())
        setCurrentPage ("General");
}

SettingsPanel::~SettingsPanel()
{
    // The base deletes the current holder, which gives its page back first.
    setCurrentPage ({});
}

void SettingsPanel::addPage (const juce::String& name, int width, int height)
{
    const auto& icon = pageIcon (name, width, height);
    pageNames.add (name);
    addSettingsPage (name, icon.getData(), (int) icon.getSize());
    if (auto* button = getButton (name))
    {
        button->setButtonText (name == "Limiter" ? name : TRANS (name));
        button->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xffd3d3d3));
        button->setColour (juce::DrawableButton::textColourId, juce::Colours::black);
        button->setColour (juce::DrawableButton::textColourOnId, juce::Colours::black);
    }
}

juce::StringArray SettingsPanel::getPageNames() const { return pageNames; }

juce::Button* SettingsPanel::getButton (const juce::String& pageName) const
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::DrawableButton*> (child); button != nullptr && button->getName() == pageName)
            return button;
    return nullptr;
}

juce::Component* SettingsPanel::getCachedPage (const juce::String& pageName) const
{
    const auto found = cache.find (pageName);
    return found != cache.end() ? found->second.get() : nullptr;
}

juce::Component* SettingsPanel::createComponentForPage (const juce::String& pageName)
{
    currentPage = pageName;
    if (pageName.isEmpty())
        return nullptr;
    auto found = cache.find (pageName);
    if (found == cache.end())
    {
        // Built once, even when there is nothing to show.
        found = cache.emplace (pageName, buildPage (pageName)).first;
        ++pagesBuilt;
    }
    return new PageHolder (found->second.get());
}

std::unique_ptr<juce::Component> SettingsPanel::buildPage (const juce::String& name)
{
    if (name == "Audio")
    {
        auto page = settings.createAudioPage();
        return AudioIO::outputConfigurationCount() > 1 ? wrapInAudioSlot (std::move (page)) : wrapInCentreSlot (std::move (page));
    }
    if (name == "Keyboard")
        return settings.createKeyboardPage();
    if (name == "MIDI")
        return settings.createMidiPage();
    if (name == "Vinyl/CD")
        return wrapInExternalSlot (settings.createAudioExtraPage());
    if (name == "Internal")
        return settings.createHiddenPage();
    if (name == "Search")
        return settings.createSearchablePage();
    if (name == "General")
        return wrapInAudioSlot (std::make_unique<MediaSettingsComponent> (settings));
    if (name == "Recording")
        return wrapInCentreSlot (std::make_unique<RecSettingsComponent> (settings, Recorder::getInstance()));
    if (name == "Limiter")
        return wrapInCentreSlot (nullptr);
    if (name == "Remote")
        return wrapInCentreSlot (settings.createRemotePage());
    if (name == "Display")
        return wrapInCentreSlot (settings.createDisplayPage());
    return wrapInCentreSlot (settings.createVideoPage());
}

void SettingsPanel::languageChanged (babylon::Localisation&)
{
    for (const auto& name : pageNames)
        if (name != "Limiter")
            if (auto* button = getButton (name))
                button->setButtonText (TRANS (name));
}
} // namespace druvo
