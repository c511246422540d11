#pragma once

// The skin engine's manager of one skin: it builds the layout tree of a skin
// inside a main window, keeps the tables by which the program and the scripts
// find components, switches cases, changes the tree at run time, lays it out
// and tells its listeners when a layout is (re)loaded.

#include "maquillage_InternalSettings.h"
#include "maquillage_LayoutComponent.h"
#include "maquillage_LayoutComponentFactory.h"
#include "maquillage_SkinSource.h"
#include "maquillage_Style.h"

#include <core/core_Notifier.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace control { class AliasTranslator; }
namespace settings { class SettingsManager; }

namespace maquillage
{
class LayoutManager;
class LayoutDebugWindow;
class DebugBodyProxyComponent;

/** Hears when the process-wide manager (or the one given) loads a layout. */
class LayoutManagerListener
{
public:
    /** Registers with the process-wide manager. */
    LayoutManagerListener();
    /** Registers with the given manager. */
    explicit LayoutManagerListener (LayoutManager& manager);
    virtual ~LayoutManagerListener();

    virtual void layoutLoaded (LayoutManager*) = 0;
    virtual void layoutAboutToLoad (LayoutManager*) = 0;
    /** A box of the loaded layout took over native components (a switch
        showed another case): they were made visible there. */
    virtual void layoutBoxChanged (LayoutManager*, LayoutComponent* /*box*/) {}

private:
    juce::WeakReference<LayoutManager> manager;
};

class LayoutManager : public juce::ComponentListener,
                      public juce::ApplicationCommandTarget,
                      public core::Notifier<LayoutManager, LayoutManagerListener>
{
public:
    enum CommandIds
    {
        reloadLayoutAndStyleCommand = 8193,
        reloadLayoutCommand,
        reloadStyleCommand,
        openLayoutCommand,
        enableDebugTrackingCommand,
        disableDebugTrackingCommand
    };

    enum LoadResult
    {
        loaded = 0,
        pathMissing = 1,
        unsupportedPath = 2,
        mainDocumentUnreadable = 3
    };

    LayoutManager();
    ~LayoutManager() override;

    /** The process-wide manager, made on first use; null once it has been deleted. */
    static LayoutManager* getInstance();
    /** Deletes the process-wide manager (at shut-down). */
    static void deleteInstance();

    //==============================================================================
    void initialise (juce::Component* mainWindow, settings::SettingsManager* settings, int internalSettingsId,
                     int dataSourceSettingsId, bool withDebugWindow, bool withScripting);
    void registerNativeComponent (juce::Component* component, const juce::String& id);
    /** The same: the first layout element with that id becomes the component. */
    void registerComponentPlugin (juce::Component* component, const juce::String& name)
    {
        registerNativeComponent (component, name);
    }
    int loadApplication (SkinSource* source, bool loadStyles, bool loadScripts, bool loadBody);
    int openLayout (const juce::String& path, bool loadStyles, bool loadScripts, bool loadBody);
    int reloadLayoutAndStyle();
    void clearLayout (bool styles, bool scripts, bool layout);
    void loadStylesWithBasePath (const juce::XmlElement& head, const juce::String& basePath);
    void setAliasRegistry (control::AliasTranslator* registry);
    void setLookAndFeel (juce::LookAndFeel* lf) noexcept { lookAndFeel = lf; }
    void setState (juce::uint8 s) noexcept { state = s; }
    juce::uint8 getState() const noexcept { return state; }
    void saveState();

    /** Makes the skin loaded in place of a user's skin that fails to load. */
    void setBuiltInSkin (std::function<SkinSource*()> factoryToUse) { builtInSkin = std::move (factoryToUse); }
    /** Shows a load failure to the user (an alert window unless replaced). */
    void setErrorReporter (std::function<void (const juce::String&)> reporter) { errorReporter = std::move (reporter); }
    /** Opens a skin the user chose: a failure is shown and the built-in skin loaded instead. */
    int openUserLayout (const juce::String& path);
    /** The last document error ("file:line: reason"), empty when none. */
    const juce::String& getLastError() const noexcept { return lastError; }

    //==============================================================================
    bool isLayoutLoaded() const noexcept { return mainComponent != nullptr; }
    bool hasMainWindowAndSkin() const noexcept { return mainWindow != nullptr && skinSource != nullptr; }
    LayoutComponent* findComponentById (const juce::String& id) const;
    /** The native window of the place with that id made anew (a renderer
        asks when its window must be rebuilt). A place on the desktop of its
        own first leaves the desktop and comes back with the same window
        style, so the native window is made in a new window of its own; a
        place inside the skin stays where it is. False when the id names no
        native place. */
    bool recreateNativeWindow (const juce::String& id);
    LayoutComponent* findComponentByControlAddress (const juce::String& text) const;
    bool componentHasClass (const juce::String& id, const juce::String& className) const;
    bool isMouseOverComponent (const juce::String& id) const;
    juce::String getSkinSourceText (const juce::String& path) const;
    LayoutComponent* getMainComponent() const noexcept { return mainComponent.get(); }
    juce::Component* getMainWindow() const noexcept { return mainWindow; }
    SkinSource* getSkinSource() const noexcept { return skinSource.get(); }
    const juce::String& getSkinPath() const noexcept { return skinPath; }
    const StyleSheet& getStyleSheet() const noexcept { return styles; }
    StyleSheet& getStyleSheet() noexcept { return styles; }
    const juce::StringArray& getLoadedDocuments() const noexcept { return loadedDocuments; }
    juce::String getCurrentCase (const juce::String& switchId) const;
    const juce::Array<LayoutComponent*>& getPersistentComponents() const noexcept { return persistentComponents; }
    const juce::Array<juce::Component*>& getDesktopWindows() const noexcept { return desktopWindows; }
    LayoutComponentFactory& getFactory();
    /** The engine's persisted store of script values and window states. */
    InternalSettings& getInternalSettings() noexcept { return *internalSettings; }
    /** The manager's own command manager, or the one of the window it was given. */
    juce::ApplicationCommandManager* getCommandManager() const noexcept
    {
        return commandManager != nullptr ? commandManager.get() : windowCommands;
    }
    /** The command manager of the window given to initialise: the script
        engine and the debug window invoke this manager's commands through it,
        so that the window's command target must lead to this manager. */
    void setCommandManager (juce::ApplicationCommandManager* commands);
    /** The layout debug window, while initialise was told to make one. */
    LayoutDebugWindow* getDebugWindow() const noexcept { return debugWindow.get(); }
    /** What holds the body in the window while the debug window exists. */
    DebugBodyProxyComponent* getDebugBodyProxy() const noexcept { return debugProxy.get(); }

    //==============================================================================
    void appendXml (const juce::String& id, const juce::String& xml);
    void prependXml (const juce::String& id, const juce::String& xml);
    void insertXmlBefore (const juce::String& id, const juce::String& xml);
    void insertXmlAfter (const juce::String& id, const juce::String& xml);
    void setComponentAttributes (const juce::String& id, const juce::String& xml);
    void removeComponentAttributes (const juce::String& id, const juce::String& xml);
    void addComponentClasses (const juce::String& id, const juce::String& classes, bool animate);
    void removeComponentClasses (const juce::String& id, const juce::String& classes, bool animate);
    void removeComponent (const juce::String& id, int fadeOutMs);
    void switchCase (const juce::String& switchId, const juce::String& caseId);
    LayoutComponent* relayout (bool animate);
    void rebindControlAddresses();

    juce::String evaluateScript (const juce::String& text);
    /** The scripts evaluateScript ran, oldest first (the last 256), for
        diagnostics. */
    const juce::StringArray& getEvaluatedScripts() const noexcept { return evaluatedScripts; }
    static constexpr int maxRecordedScripts = 256;
    GuiActionManager* getScriptEngine() const noexcept { return scriptEngine; }
    /** Called by a script engine that goes away. */
    void forgetScriptEngine (GuiActionManager* engine) noexcept
    {
        if (scriptEngine == engine)
            scriptEngine = nullptr;
    }
    bool evaluateCondition (const juce::String& text);

    //==============================================================================
    // Layout pass
    void layoutComponent (LayoutComponent& c, bool animate, LayoutComponent* parent, bool recursive);
    void layoutChildren (LayoutComponent& c, bool recursive, bool animate);
    void setComponentVisibility (LayoutComponent& c, bool visible, bool animate);
    void setComponentBounds (LayoutComponent& c, int x, int y, int w, int h, bool animate);
    int getAutoShare (LayoutComponent& parent, bool horizontal);

    //==============================================================================
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentNameChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    /** The style properties of one axis of the layout pass. */
    struct Axis;

private:
    friend class LayoutManagerListener;

    void notifyAboutToLoad();
    void notifyLoaded();
    void reportError (const juce::String& error, bool toUser);
    std::unique_ptr<juce::XmlElement> readDocument (const juce::String& text, const juce::String& name);
    void loadStyles (const juce::XmlElement& head);
    void loadScripts (const juce::XmlElement& head);
    void buildBody (const juce::XmlElement& body);
    void buildComponents (const juce::XmlElement& element, LayoutComponent& parent,
                          juce::StringPairArray& defaults, int insertIndex);
    bool switchToDefaults (const juce::StringPairArray& defaults);
    void registerComponent (LayoutComponent& c);
    void unregisterComponent (LayoutComponent& c, bool recursive);
    void restyleLayout (const juce::XmlElement* body);
    void restyleChildren (LayoutComponent& c);
    void insertXml (const juce::String& id, const juce::String& xml, int mode);
    void changeClasses (const juce::String& id, const juce::String& classes, bool add, bool animate);
    void cancelAnimations (LayoutComponent& c);
    void sizeWindow (int width, int height);
    void putMainComponentInWindow();
    void deleteDebugWindow();
    void updateDebugTitle();
    LayoutComponent* findSwitchCase (LayoutComponent& from, const juce::String& switchId, const juce::String& caseId);
    /** An empty slot of a native id whose component shows in another slot. */
    bool isNativeSlotShadowed (const LayoutComponent& c);
    void collectEmptyNativeSlots (LayoutComponent& from, juce::StringArray& ids);
    /** A case of a switch that is not the one shown. */
    bool isHiddenCase (const LayoutComponent& c) const;
    void detachNativeComponents (LayoutComponent& from, const juce::StringArray& ids,
                                 std::map<juce::String, juce::Component*>& taken);
    void attachNativeComponents (LayoutComponent& to, std::map<juce::String, juce::Component*>& taken);
    /** No case on the way up from the slot is hidden. */
    bool isShownSlot (const LayoutComponent& c) const;
    LayoutComponent* findShownEmptySlot (LayoutComponent& from, const juce::String& id);
    /** A native component left in a slot that does not show moves to an
        empty slot of its id that does, if there is one. */
    void settleNativeComponents();
    bool loadBuiltInSkin();

    // Layout pass helpers
    int resolvedSize (LayoutComponent& c, const Axis& axis);
    int childrenSize (LayoutComponent& c, const Axis& axis);
    int textSize (LayoutComponent& c, const Axis& axis);
    int stackOffset (LayoutComponent& c, LayoutComponent& parent, const Axis& axis);
    int specialSize (LayoutComponent& c, LayoutComponent* parent, int code, const Axis& axis);

    juce::uint8 state = 0;
    juce::HashMap<juce::String, LayoutComponent*> idTable, addressTable;
    juce::StringArray evaluatedScripts;
    juce::HashMap<juce::String, LayoutComponent*> aliasTables[4];
    juce::Array<LayoutComponent*> persistentComponents;
    std::unique_ptr<InternalSettings> internalSettings { std::make_unique<InternalSettings>() };
    std::unique_ptr<SkinSource> skinSource;
    control::AliasTranslator* aliasRegistry = nullptr;
    juce::LookAndFeel* lookAndFeel = nullptr;
    juce::String skinPath;
    juce::Component* mainWindow = nullptr;
    bool ownsWindow = true;
    std::unique_ptr<juce::Component> ownedWindow;
    juce::Array<juce::Component*> desktopWindows;
    juce::Array<LayoutComponent*> desktopWindowParents;
    std::unique_ptr<LayoutComponent> mainComponent;
    GuiActionManager* scriptEngine = nullptr;
    bool scripting = false;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    juce::ApplicationCommandManager* windowCommands = nullptr;
    std::unique_ptr<LayoutDebugWindow> debugWindow;
    std::unique_ptr<DebugBodyProxyComponent> debugProxy;
    std::unique_ptr<LayoutComponentFactory> factory;
    StyleSheet styles;
    juce::HashMap<juce::String, juce::String> switchTable;
    juce::StringArray loadedDocuments;
    juce::StringArray documentsBeingBuilt;
    std::function<SkinSource*()> builtInSkin;
    std::function<void (const juce::String&)> errorReporter;
    juce::String lastError;
    bool reportToUser = false;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Array<LayoutComponent*> autoShareInProgress;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutManager)
    JUCE_DECLARE_NON_COPYABLE (LayoutManager)
};
}
