#include "quorvel_PreferencesWindow.h"

#include "quorvel_SettingIds.h"

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_Palette.h>
#include <settings/settings_SettingsManager.h>

namespace quorvel
{
namespace
{
juce::Point<int> contentSize { 600, 634 };
juce::Rectangle<int> lastBounds;

const juce::Colour background (237, 237, 237);

void applyColours (juce::LookAndFeel& lf)
{
    const auto nearBlack = druvo::Palette::nearBlack(), darkGrey = druvo::Palette::darkGrey(),
               lightGrey = druvo::Palette::lightGrey(), orange = druvo::Palette::orange();
    const std::pair<int, juce::Colour> colours[] = {
        { juce::PopupMenu::backgroundColourId, lightGrey },
        { juce::PopupMenu::textColourId, nearBlack },
        { juce::PopupMenu::highlightedTextColourId, orange },
        { juce::PopupMenu::highlightedBackgroundColourId, darkGrey },
        { juce::PopupMenu::headerTextColourId, nearBlack },
        { juce::ComboBox::buttonColourId, orange },
        { juce::ComboBox::outlineColourId, nearBlack },
        { juce::ComboBox::backgroundColourId, lightGrey },
        { juce::ComboBox::textColourId, nearBlack },
        { juce::TextButton::buttonColourId, lightGrey },
        { juce::TextButton::buttonOnColourId, orange },
        { juce::AlertWindow::backgroundColourId, background },
        { juce::AlertWindow::textColourId, darkGrey },
        { juce::AlertWindow::outlineColourId, nearBlack },
        { juce::TextEditor::outlineColourId, nearBlack },
        { juce::TextEditor::backgroundColourId, lightGrey },
        { juce::TextEditor::textColourId, nearBlack },
    };
    for (const auto& [id, colour] : colours)
        lf.setColour (id, colour);
}

/** Whether a window may open at these bounds: it has a width, its centre is
    on a monitor and over no other window on the desktop. */
bool isUsablePlace (juce::Rectangle<int> bounds, const juce::Component& self)
{
    if (bounds.getWidth() <= 0)
        return false;
    const auto centre = bounds.getCentre();
    bool onMonitor = false;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        onMonitor = onMonitor || display.totalArea.contains (centre);
    if (! onMonitor)
        return false;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != &self && window->isVisible()
                                                     && window->getScreenBounds().contains (centre))
            return false;
    return true;
}

/** The first top-level window other than this one; null when there is none. */
juce::Component* findWindowToCentreOn (const juce::Component& self)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); window != &self && window->isVisible())
            return window;
    return nullptr;
}
}

PreferencesWindow::PreferencesWindow (const juce::String& name, settings::SettingsManager* settingsToUse,
                                      const ContentCreator& creator)
    : juce::DialogWindow ({}, background, false, false), programName (name), settings (settingsToUse)
{
    updateTitle();
    // The system's title bar from the start: the content keeps exactly its size.
    setUsingNativeTitleBar (true);
    setDropShadowEnabled (false);

    lookAndFeel = std::make_unique<druvo::DruvoLookAndFeel>();
    applyColours (*lookAndFeel);
    setLookAndFeel (lookAndFeel.get());

    Content content;
    if (creator && settings != nullptr)
        content = creator (*settings, contentSize.x, contentSize.y);
    if (content.component == nullptr)
        content.component = std::make_unique<juce::Component>();
    content.component->setSize (contentSize.x, contentSize.y);
    pageSelector = std::move (content.selectPage);
    setContentOwned (content.component.release(), true);
    setResizable (true, false);

    addToDesktop (getDesktopWindowStyleFlags());
    // The native frame lies outside the window's bounds here: the current
    // size is the smallest.
    setResizeLimits (getWidth(), getHeight(), getWidth() * 5 / 3, getHeight() * 4 / 3);

    if (settings != nullptr)
        if (const auto stored = settings->getValue (SettingIds::preferencesWindowLastBounds).getString(); stored.isNotEmpty())
            lastBounds = parseBounds (stored);
    place();

    restoring = false;
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PreferencesWindow::~PreferencesWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void PreferencesWindow::setContentSize (int width, int height) { contentSize = { width, height }; }
juce::Point<int> PreferencesWindow::getContentSize() { return contentSize; }
juce::Rectangle<int> PreferencesWindow::getLastBounds() { return lastBounds; }
void PreferencesWindow::setLastBounds (juce::Rectangle<int> bounds) { lastBounds = bounds; }

juce::Rectangle<int> PreferencesWindow::parseBounds (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",; \t\r\n", {});
    tokens.removeEmptyStrings();
    if (tokens.size() != 4)
        return {};
    int values[4];
    for (int i = 0; i < 4; ++i)
    {
        const auto& token = tokens[i];
        const bool negative = token.startsWithChar ('-');
        if (! token.substring (negative ? 1 : 0).containsOnly ("0123456789") || token.length() == (negative ? 1 : 0)
            || token.length() > 10)
            return {};
        const auto value = token.getLargeIntValue();
        if (value < std::numeric_limits<int>::min() / 2 || value > std::numeric_limits<int>::max() / 2)
            return {};
        values[i] = (int) value;
    }
    return { values[0], values[1], values[2], values[3] };
}

void PreferencesWindow::place()
{
    if (isUsablePlace (lastBounds, *this))
    {
        setBounds (lastBounds);
        return;
    }
    if (auto* other = findWindowToCentreOn (*this))
        setBounds (getBounds().withCentre (other->getScreenBounds().getCentre()));
    else
        centreWithSize (getWidth(), getHeight());
}

void PreferencesWindow::selectPage (const juce::String& pageName)
{
    if (pageSelector)
        pageSelector (pageName);
}

void PreferencesWindow::storeBounds()
{
    if (restoring)
        return;
    lastBounds = getBounds();
    if (settings != nullptr)
        settings->setValue (SettingIds::preferencesWindowLastBounds,
                            settings::PropertyValue (juce::String (lastBounds.getX()) + " " + juce::String (lastBounds.getY()) + " "
                                                     + juce::String (lastBounds.getWidth()) + " "
                                                     + juce::String (lastBounds.getHeight())));
}

void PreferencesWindow::moved()
{
    juce::DialogWindow::moved();
    storeBounds();
}

void PreferencesWindow::resized()
{
    juce::DialogWindow::resized();
    storeBounds();
}

int PreferencesWindow::getDesktopWindowStyleFlags() const
{
    // Title bar, resizable, close button. Not a temporary window: on X that
    // window would be left to itself by the window manager, neither framed
    // nor movable.
    return juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable
           | juce::ComponentPeer::windowHasCloseButton | juce::ComponentPeer::windowRequiresSynchronousCoreGraphicsRendering;
}

void PreferencesWindow::closeButtonPressed()
{
    if (isCurrentlyBlockedByAnotherModalComponent())
        return;
    sendSynchronousChangeMessage();
    delete this;
}

void PreferencesWindow::languageChanged (babylon::Localisation&)
{
    updateTitle();
}

void PreferencesWindow::updateTitle()
{
    setName (TRANS ("%s Preferences").replace ("%s", programName));
}
}
