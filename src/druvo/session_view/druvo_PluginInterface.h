#pragma once

// The host's adapter around one video plug-in object: it owns the object and
// the plug-in's own settings store, registers the plug-in's settings there,
// stores them as one text, and is the shell the plug-in calls back. Every
// answer read from the plug-in is bounded: counts, indices and texts the
// plug-in hands back are checked before use. Message thread.

#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/widgets/druvo_SkinLookup.h>

#include <pluginsdk/pluginsdk_PluginObject.h>
#include <pluginsdk/pluginsdk_PluginShell.h>
#include <settings/settings_SettingsManager.h>
#include <settings/settings_SettingsProvider.h>

#include <memory>

namespace druvo
{
class PluginInterface : public pluginsdk::PluginShell,
                        public settings::SettingsProvider,
                        public settings::SettingsListener,
                        public VideoPluginHost
{
public:
    /** Takes the object (null: an adapter that answers "no" everywhere). */
    explicit PluginInterface (pluginsdk::PluginObject* object);
    ~PluginInterface() override;

    static constexpr int maximumSettings = 256;
    static constexpr int maximumLayoutModifications = 64;
    /** The longest text read from the plug-in (menu description, keys). */
    static constexpr int maximumTextLength = 64 * 1024;

    void setName (const juce::String& newName) { name = newName; }
    const juce::String& getName() const noexcept { return name; }
    pluginsdk::PluginObject* getObject() const noexcept { return object.get(); }
    PluginSettingsManager* getPluginSettings() const noexcept { return store.get(); }

    bool isActive() const noexcept { return active; }
    /** On: the tweak depth, then the two activation steps. Off: deactivation. */
    void setActive (bool on);
    bool wantsNotifications (const char* family);
    /** Asks the plug-in which families it follows and keeps the answers. */
    void readWantedFamilies();
    bool followsDecks() const noexcept { return wantsDecks; }
    /** Tells the plug-in what a deck (1 = A) loaded; an empty path: it unloaded. */
    void trackLoaded (int deckNumber, const juce::String& path);
    void setControlFamily (juce::uint8 family);
    void aboutToDetach();
    void setFxTweakDepth (bool on);
    void setAliasRegistry (control::AliasTranslator* registry);

    /** The store as a "PROPERTIES" document (lines wrapped at 60). */
    juce::String saveSettingsText() const;
    /** Fills the store from such a text; a text that does not parse changes nothing. */
    bool restoreSettingsText (const juce::String& text);

    juce::String getFpsText() const;
    /** The menu description, or empty (null, over the length limit). */
    juce::String getMenuDescription() const;
    bool performCommand (int commandId);
    bool isCommandTicked (int commandId);
    bool isDeckInUse (int deckNumber);

    /** The count, within 0..maximumLayoutModifications. */
    int getNumLayoutModifications() const;
    const pluginsdk::LayoutModification* getLayoutModification (int index) const;
    void layoutModificationsApplied();
    void layoutModificationsRemoved();

    // VideoPluginHost
    control::Controllable* getVideoTarget() override { return object.get(); }

    // settings::SettingsProvider (the plug-in's settings, in its store)
    int32_t getNumSettings() override;
    void getSettingIds (juce::Array<int32_t>& ids) override;
    void describeSetting (int32_t id, settings::Setting& record) override;

    // settings::SettingsListener (the store)
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    // pluginsdk::PluginShell
    double getDeckPosition (int deck) override;
    float getCrossfaderSideLevel (int) override { return 0.0f; }
    const char* getTrackLocation (int) override { return ""; }
    juce::pointer_sized_int attachNativeWindow (const char*, void*) override { return 0; }
    void recreateNativeWindow (const char*) override {}
    void detachNativeWindow (const char*) override {}
    control::ControlCenter* getControlCenter() override;
    maquillage::DataSourceRegistry* getDataSourceRegistry() override { return nullptr; }
    int getNumMonitors() override;
    juce::LookAndFeel* getLookAndFeel() override { return &juce::LookAndFeel::getDefaultLookAndFeel(); }
    void showMessage (int, const char*, const char*) override {}
    juce::String makeString (const char* text, bool translate) override;
    void broadcastLogicState (int, int, int, bool) override {}
    void broadcastIntegerState (int, int, int, int) override {}
    settings::BoolPropertyEditor* createBoolEditor() override { return nullptr; }
    settings::ListPropertyEditor* createListEditor (const juce::StringArray) override { return nullptr; }
    juce::Image createImage (int pixelFormat, int width, int height, bool clear, int imageType) override;
    settings::SettingsManager* getSettingsManager() override { return store.get(); }
    const juce::File& getTemporaryFolder() override;
    void sendCurrentState() override;
    void setSettingValue (int settingId, int value) override;
    void setFxState (int, int, bool, double, double) override {}
    void notifyFxChanged (int) override {}
    void getFxState (int, bool& on, int& selection, double& depth, double& amount) override;
    void setCrossfaderPosition (double, bool, bool) override {}
    void getCrossfaderState (float& leftGain, float& rightGain, float& position) override;
    void notifyChannelFadersChanged() override {}
    void getChannelFaderLevel (int, float& level) override { level = 0.0f; }
    void setChannelFaderLevel (int, float, int) override {}
    void notifyChannelFaderChanged (int, int) override {}
    juce::String runScript (const char* script) override;
    bool evaluateCondition (const char* script, int flag) override;
    bool canLoadDeckA() override { return false; }
    bool canLoadDeckB() override { return false; }
    void* getTakeOverState (control::ControlAddress) override { return nullptr; }
    void reportDeckLoadError (int) override {}
    void markTrackPlayed (int) override {}

    /** A plug-in text, or empty: null, or longer than the limit. */
    static juce::String boundedText (const char* text, int limit = maximumTextLength);

private:
    struct ObjectDeleter { void operator() (pluginsdk::PluginObject* o) const { delete o; } };

    juce::String name;
    std::unique_ptr<PluginSettingsManager> store;
    std::unique_ptr<pluginsdk::PluginObject, ObjectDeleter> object;
    bool active = false;
    bool tweakDepth = false;
    bool wantsDecks = false;

    JUCE_DECLARE_NON_COPYABLE (PluginInterface)
};
} // namespace druvo
