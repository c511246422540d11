#pragma once

// The preferences window: a dialog window that shows the settings panel
// and remembers where it was in the setting "PreferencesWindowLastBounds"
// (written on every move and resize as "x y width height"). It opens there
// again when that place is still on a monitor and not over another window,
// else centred on the main window. Its close button tells its change
// listeners (synchronously) and deletes the window. Message thread only.
//
// What the window shows comes from a content creator: the program editor
// installs the one that makes the settings panel
// (ProgramEditor::setPreferencesContentCreator); without one the window
// shows an empty area of the content size.

#include <babylon/babylon_LocalisationListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace settings { class SettingsManager; }

namespace quorvel
{
class PreferencesWindow : public juce::DialogWindow,
                          public babylon::LocalisationListener,
                          public juce::ChangeBroadcaster,
                          public juce::FocusChangeListener
{
public:
    /** What the window shows: the settings panel, and how to bring one of
        its pages forward by name ("Video"); selectPage may be empty. */
    struct Content
    {
        std::unique_ptr<juce::Component> component;
        std::function<void (const juce::String& pageName)> selectPage;
    };
    /** Makes the content for the content size (width, height) over the
        program's settings; the window sizes the component to it. */
    using ContentCreator = std::function<Content (settings::SettingsManager& settings, int width, int height)>;

    /** Builds the window, titled "<program name> Preferences", and places it
        (hidden: the caller shows it). The settings may be null (no bounds
        are read or written then). */
    PreferencesWindow (const juce::String& programName, settings::SettingsManager* settings,
                       const ContentCreator& creator);
    ~PreferencesWindow() override;

    /** The size of the content every new window gets (the program's
        preferences window size). */
    static void setContentSize (int width, int height);
    static juce::Point<int> getContentSize();
    /** Where the last window was; empty before any (it outlives the window). */
    static juce::Rectangle<int> getLastBounds();
    static void setLastBounds (juce::Rectangle<int> bounds);
    /** Four integers, separated by any of ",; \t\r\n"; empty otherwise. */
    static juce::Rectangle<int> parseBounds (const juce::String& text);

    /** Brings the content's page of that name forward (nothing without one). */
    void selectPage (const juce::String& pageName);

    void moved() override;
    void resized() override;
    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;
    void languageChanged (babylon::Localisation&) override;
    void globalFocusChanged (juce::Component*) override {}

private:
    void updateTitle();
    void place();
    void storeBounds();

    juce::String programName;
    settings::SettingsManager* settings;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::function<void (const juce::String&)> pageSelector;
    bool restoring = true;

    JUCE_DECLARE_NON_COPYABLE (PreferencesWindow)
};
}
