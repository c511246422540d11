#include "maquillage_LayoutManager.h"

#include "maquillage_ApplicationMainWindow.h"
#include "maquillage_LayoutDebugWindow.h"
#include "maquillage_DataSource.h"
#include "maquillage_GuiActionManager.h"
#include "maquillage_XmlReader.h"

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <core/core_Singleton.h>
#include <skarn/skarn_HeavyWeightWindowComponent.h>
#include <program/program_Services.h>

namespace maquillage
{
namespace
{
constexpr int defaultWidth = 1280;
constexpr int defaultHeight = 768;
constexpr int animationMs = 300;
// A source chain deeper than this is refused like one that loops back.
constexpr int maxDocumentDepth = 32;
// Deepest element nesting of a whole layout, sub-documents included.
constexpr int maxBuildDepth = detail::maxXmlNesting;

enum AliasTable
{
    inputAliases,
    clickAliases,
    doubleClickAliases,
    valueChangedAliases
};

const LayoutComponent::Address aliasTableAddresses[] = { LayoutComponent::inputAddress, LayoutComponent::clickAddress,
                                                          LayoutComponent::doubleClickAddress,
                                                          LayoutComponent::valueChangedAddress };

core::Singleton<LayoutManager>& layoutManagerHolder()
{
    static core::Singleton<LayoutManager> instance (core::Singleton<LayoutManager>::AfterDeletion::refuse);
    return instance;
}

juce::ComponentAnimator& animator()
{
    return juce::Desktop::getInstance().getAnimator();
}

using Style = LayoutComponentDescribedStyle;
using Displayed = LayoutComponentDisplayedStyle;
}

//==============================================================================
struct LayoutManager::Axis
{
    bool horizontal;
    StyleProperty<StyleLength> Style::*position;
    StyleProperty<StyleLength> Style::*minPosition;
    StyleProperty<StyleLength> Style::*maxPosition;
    StyleProperty<StyleLength> Style::*size;
    StyleProperty<StyleLength> Style::*minSize;
    StyleProperty<StyleLength> Style::*maxSize;
    StyleProperty<Positioning> Style::*positioning;
    StyleProperty<int> Style::*paddingStart;
    StyleProperty<int> Style::*paddingEnd;
    StyleProperty<int> Style::*marginStart;
    StyleProperty<int> Style::*marginEnd;
    StyleProperty<int> Displayed::*displayedSize;
    Positioning start, end;

    int currentSize (const juce::Component& c) const { return horizontal ? c.getWidth() : c.getHeight(); }
};

namespace
{
const LayoutManager::Axis xAxis { true,
                                  &Style::x,
                                  &Style::minX,
                                  &Style::maxX,
                                  &Style::width,
                                  &Style::minWidth,
                                  &Style::maxWidth,
                                  &Style::xPositionning,
                                  &Style::paddingLeft,
                                  &Style::paddingRight,
                                  &Style::marginLeft,
                                  &Style::marginRight,
                                  &Displayed::width,
                                  Positioning::left,
                                  Positioning::right };
const LayoutManager::Axis yAxis { false,
                                  &Style::y,
                                  &Style::minY,
                                  &Style::maxY,
                                  &Style::height,
                                  &Style::minHeight,
                                  &Style::maxHeight,
                                  &Style::yPositionning,
                                  &Style::paddingTop,
                                  &Style::paddingBottom,
                                  &Style::marginTop,
                                  &Style::marginBottom,
                                  &Displayed::height,
                                  Positioning::top,
                                  Positioning::bottom };
}

//==============================================================================
LayoutManagerListener::LayoutManagerListener()
    : manager (LayoutManager::getInstance())
{
    if (auto* m = manager.get())
        m->addListener (this);
}

LayoutManagerListener::LayoutManagerListener (LayoutManager& m)
    : manager (&m)
{
    m.addListener (this);
}

LayoutManagerListener::~LayoutManagerListener()
{
    if (auto* m = manager.get())
        m->removeListener (this);
}

//==============================================================================
LayoutManager::LayoutManager() = default;

LayoutManager::~LayoutManager()
{
    // The engine serves the whole program: it only forgets this manager.
    if (scriptEngine != nullptr && scriptEngine->getLayoutManager() == this)
        scriptEngine->setLayoutManager (nullptr, nullptr);

    if (mainWindow != nullptr)
    {
        mainWindow->removeComponentListener (this);
        if (scriptEngine != nullptr)
            mainWindow->removeKeyListener (scriptEngine);
    }
    if (mainComponent != nullptr)
        mainComponent->removeComponentListener (this);

    deleteDebugWindow();
    clearLayout (true, true, true);
    if (mainComponent != nullptr)
    {
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (mainWindow))
            if (window->getContentComponent() == mainComponent.get())
                window->clearContentComponent();
        mainComponent.reset();
    }
    factory.reset();
    skinSource.reset();
    if (ownedWindow != nullptr)
    {
        ownedWindow.reset();
        mainWindow = nullptr;
    }
    commandManager.reset();
    masterReference.clear();
}

LayoutManager* LayoutManager::getInstance()
{
    return layoutManagerHolder().get ([] { return new LayoutManager(); });
}

void LayoutManager::deleteInstance()
{
    delete layoutManagerHolder().release();
}

LayoutComponentFactory& LayoutManager::getFactory()
{
    if (factory == nullptr)
        factory = std::make_unique<LayoutComponentFactory>();
    return *factory;
}

//==============================================================================
void LayoutManager::initialise (juce::Component* window, settings::SettingsManager* settingsManager, int internalSettingsId,
                                int dataSourceSettingsId, bool withDebugWindow, bool withScripting)
{
    getFactory();

    if (settingsManager != nullptr)
    {
        internalSettings->setSettings (settingsManager, internalSettingsId);
        if (auto* registry = DataSourceRegistry::getInstance())
            registry->setSettings (settingsManager, dataSourceSettingsId);
    }

    scripting = withScripting;
    if (withScripting)
        scriptEngine = GuiActionManager::getInstance();

    if (mainWindow != nullptr)
        mainWindow->removeComponentListener (this);

    if (window != nullptr)
    {
        mainWindow = window;
        ownsWindow = false;
        mainWindow->addComponentListener (this);
    }
    else
    {
        auto created = std::make_unique<ApplicationMainWindow>();
        created->setUsingNativeTitleBar (true);
        created->setVisible (true);
        created->setResizable (true, false);
        mainWindow = created.get();
        ownedWindow = std::move (created);
        ownsWindow = true;
        commandManager = std::make_unique<juce::ApplicationCommandManager>();
        commandManager->setFirstCommandTarget (this);
        commandManager->registerAllCommandsForTarget (this);
        mainWindow->addKeyListener (commandManager->getKeyMappings());
        mainWindow->addComponentListener (this);
    }

    if (scriptEngine != nullptr)
    {
        scriptEngine->setLayoutManager (this, getCommandManager());
        if (aliasRegistry != nullptr)
            scriptEngine->setAliasTranslator (aliasRegistry);
        // The skin's key-press handlers hear the keys typed in the window.
        mainWindow->removeKeyListener (scriptEngine);
        mainWindow->addKeyListener (scriptEngine);
    }

    deleteDebugWindow();
    if (withDebugWindow)
    {
        debugWindow = std::make_unique<LayoutDebugWindow> (*this, getCommandManager());
        debugProxy = std::make_unique<DebugBodyProxyComponent> (debugWindow.get());
    }
    putMainComponentInWindow();
    updateDebugTitle();
}

void LayoutManager::deleteDebugWindow()
{
    if (debugProxy != nullptr)
    {
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (mainWindow))
            if (window->getContentComponent() == debugProxy.get())
                window->clearContentComponent();
        debugProxy.reset();
    }
    debugWindow.reset();
}

void LayoutManager::setCommandManager (juce::ApplicationCommandManager* commands)
{
    windowCommands = commands;
    if (scriptEngine != nullptr && scriptEngine->getLayoutManager() == this)
        scriptEngine->setLayoutManager (this, getCommandManager());
    if (debugWindow != nullptr)
        debugWindow->setCommandManager (getCommandManager());
}

void LayoutManager::registerNativeComponent (juce::Component* component, const juce::String& id)
{
    getFactory().registerNativeComponent (component, id);
}

//==============================================================================
void LayoutManager::notifyAboutToLoad()
{
    notify (this, core::NullaryNotification<LayoutManager, LayoutManagerListener, &LayoutManagerListener::layoutAboutToLoad>());
}

void LayoutManager::notifyLoaded()
{
    notify (this, core::NullaryNotification<LayoutManager, LayoutManagerListener, &LayoutManagerListener::layoutLoaded>());
}

void LayoutManager::reportError (const juce::String& error, bool toUser)
{
    lastError = error;
    juce::Logger::writeToLog ("Skin: " + error);

    if (! toUser)
        return;

    if (errorReporter != nullptr)
        errorReporter (error);
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Skin error", error);
}

std::unique_ptr<juce::XmlElement> LayoutManager::readDocument (const juce::String& text, const juce::String& name)
{
    juce::String error;
    auto root = detail::parseSkinXml (text, name, error);
    if (root == nullptr && text.trim().isNotEmpty())
        reportError (error, false);
    return root;
}

//==============================================================================
int LayoutManager::loadApplication (SkinSource* source, bool shouldLoadStyles, bool shouldLoadScripts, bool loadBody)
{
    state = 1;
    notifyAboutToLoad();

    skinSource.reset (source);

    juce::String error;
    const auto text = skinSource != nullptr ? skinSource->getMainDocumentText() : juce::String();
    auto root = detail::parseSkinXml (text, "application.xml", error);
    if (root == nullptr)
    {
        reportError (error, false);
        // A failed load leaves nothing loading: later relayouts still work.
        state = 0;
        return mainDocumentUnreadable;
    }

    // Components kept from the last build read their images from the new source.
    if (mainComponent != nullptr)
    {
        std::function<void (LayoutComponent&)> retarget = [&] (LayoutComponent& c)
        {
            c.setImageProvider (skinSource.get());
            for (auto* child : c.getChildLayoutComponents())
                retarget (*child);
        };
        retarget (*mainComponent);
    }

    loadedDocuments.add ({});
    auto* head = detail::getChildPath (*root, "head");
    auto* body = detail::getChildPath (*root, "body");

    if (head != nullptr && shouldLoadStyles)
        loadStyles (*head);

    if (body != nullptr && loadBody)
        buildBody (*body);
    else if (shouldLoadStyles)
        restyleLayout (body);

    if (head != nullptr && shouldLoadScripts)
        loadScripts (*head);

    updateDebugTitle();
    if (debugWindow != nullptr)
        debugWindow->refreshAfterLoad();
    notifyLoaded();
    state = 0;
    return loaded;
}

int LayoutManager::openLayout (const juce::String& path, bool shouldLoadStyles, bool shouldLoadScripts, bool loadBody)
{
    skinPath = path;
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path)
                                                        : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (path.isEmpty() || ! file.exists())
        return pathMissing;

    SkinSource* source = nullptr;
    if (file.isDirectory() || file.getFileExtension() == ".xml")
        source = new SkinSourceFile (file);
    else if (file.getFileExtension() == ".zip")
        source = new SkinSourceZip (file);
    else
        return unsupportedPath;

    return loadApplication (source, shouldLoadStyles, shouldLoadScripts, loadBody);
}

bool LayoutManager::loadBuiltInSkin()
{
    if (builtInSkin == nullptr)
        return false;
    const auto userPath = skinPath;
    clearLayout (true, true, true);
    const int result = loadApplication (builtInSkin(), true, true, true);
    // The user's path is kept so that a reload tries their skin again.
    skinPath = userPath;
    return result == loaded;
}

int LayoutManager::openUserLayout (const juce::String& path)
{
    const int result = openLayout (path, true, true, true);
    if (result == loaded)
        return result;

    juce::String message;
    if (result == pathMissing)
        message = path + ": the skin does not exist";
    else if (result == unsupportedPath)
        message = path + ": a skin is a folder, an .xml file or a .zip file";
    else
        message = lastError.isNotEmpty() ? lastError : path + ": the skin's main document cannot be read";

    reportError (message, true);
    loadBuiltInSkin();
    return result;
}

int LayoutManager::reloadLayoutAndStyle()
{
    notifyAboutToLoad();

    if (skinPath.isEmpty())
    {
        // A skin loaded straight from a source (the built-in one) reloads that source.
        if (skinSource == nullptr)
            return pathMissing;
        auto* source = skinSource.release();
        clearLayout (true, true, true);
        return loadApplication (source, true, true, true);
    }

    clearLayout (true, true, true);
    return openUserLayout (skinPath);
}

void LayoutManager::clearLayout (bool clearStyles, bool clearScripts, bool clearLayoutTables)
{
    switchTable.clear();
    getFactory().resetNativeComponents();

    if (clearStyles)
        styles.clear();

    if (clearScripts && scriptEngine != nullptr)
        scriptEngine->resetContext();

    if (clearLayoutTables)
    {
        idTable.clear();
        addressTable.clear();
        for (auto& table : aliasTables)
            table.clear();
        persistentComponents.clear();
        loadedDocuments.clear();

        for (auto* window : desktopWindows)
            window->removeFromDesktop();
        for (auto* window : desktopWindows)
            delete window;
        desktopWindows.clear();
        desktopWindowParents.clear();
    }

    // Nothing may keep reading from the source once it is gone.
    if (mainComponent != nullptr)
    {
        std::function<void (LayoutComponent&)> forget = [&] (LayoutComponent& c)
        {
            c.setImageProvider (nullptr);
            for (auto* child : c.getChildLayoutComponents())
                forget (*child);
        };
        forget (*mainComponent);
    }
    skinSource.reset();
}

void LayoutManager::loadStylesWithBasePath (const juce::XmlElement& head, const juce::String& basePath)
{
    const auto saved = skinPath;
    skinPath = basePath;
    loadStyles (head);
    skinPath = saved;
}

void LayoutManager::loadStyles (const juce::XmlElement& head)
{
    styles.loadStyles (head, skinPath,
                       [this] (const juce::String& path) -> std::unique_ptr<juce::XmlElement>
                       {
                           if (skinSource == nullptr)
                               return {};
                           return readDocument (skinSource->loadText (path), path);
                       });
}

void LayoutManager::loadScripts (const juce::XmlElement& head)
{
    for (auto* element = head.getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        if (element->isTextElement() || element->getTagName() != "script")
            continue;

        const bool fromFile = detail::hasAttribute (*element, "source");
        const auto script = fromFile ? (skinSource != nullptr ? skinSource->loadText (detail::getAttribute (*element, "source"))
                                                              : juce::String())
                                     : element->getAllSubText();
        if (scriptEngine != nullptr)
            scriptEngine->loadScript (script, fromFile ? detail::getAttribute (*element, "source")
                                                       : juce::String ("initial_script"));
    }
}

void LayoutManager::setAliasRegistry (control::AliasTranslator* registry)
{
    aliasRegistry = registry;
    if (scriptEngine != nullptr)
        scriptEngine->setAliasTranslator (registry);
    rebindControlAddresses();
}

void LayoutManager::saveState()
{
    internalSettings->save (persistentComponents);
    if (auto* registry = DataSourceRegistry::getInstance())
    {
        registry->storePersistentStates();
        registry->save();
    }
}

//==============================================================================
void LayoutManager::sizeWindow (int width, int height)
{
    if (mainWindow == nullptr)
        return;
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (mainWindow))
    {
        if (window->getContentComponent() != nullptr)
            window->setContentComponentSize (width, height);
        else
            window->setSize (width, height);
    }
    else
    {
        mainWindow->setSize (width, height);
    }
}

void LayoutManager::putMainComponentInWindow()
{
    if (mainWindow == nullptr || mainComponent == nullptr)
        return;
    juce::Component* content = mainComponent.get();
    if (debugProxy != nullptr)
    {
        // The overlay over the body needs a parent of its own around it.
        debugProxy->setSize (mainComponent->getWidth(), mainComponent->getHeight());
        if (debugProxy->getBody() != mainComponent.get())
            debugProxy->setBody (mainComponent.get());
        content = debugProxy.get();
    }
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (mainWindow))
        window->setContentNonOwned (content, true);
    else
        mainWindow->addAndMakeVisible (content);
}

void LayoutManager::buildBody (const juce::XmlElement& body)
{
    auto style = styles.resolve (detail::getAttribute (body, "class"));

    // The old tree goes with everything that names it.
    if (mainComponent != nullptr)
    {
        mainComponent->removeComponentListener (this);
        idTable.clear();
        addressTable.clear();
        for (auto& table : aliasTables)
            table.clear();
        persistentComponents.clear();
        for (auto* window : desktopWindows)
            delete window;
        desktopWindows.clear();
        desktopWindowParents.clear();
        if (debugProxy != nullptr)
            debugProxy->clearBody();
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (mainWindow))
            if (window->getContentComponent() == mainComponent.get())
                window->clearContentComponent();
        mainComponent.reset();
    }

    mainComponent.reset (getFactory().createLayoutComponent ("body", "body", {}, style, skinSource.get(), scriptEngine,
                                                             &body));
    if (mainComponent == nullptr)
        return;

    mainComponent->setFixedSize (true);
    mainComponent->setName ("body");
    idTable.set ("body", mainComponent.get());
    mainComponent->setDescribedStyle (style);

    int width, height;
    auto& described = mainComponent->getDescribedStyle();
    if (described.width.isSet() && described.height.isSet())
    {
        width = described.width.get().value;
        height = described.height.get().value;
    }
    else
    {
        width = 0;
        height = 0;
        if (mainWindow != nullptr)
        {
            auto* window = dynamic_cast<juce::ResizableWindow*> (mainWindow);
            auto* content = window != nullptr ? window->getContentComponent() : nullptr;
            width = content != nullptr ? content->getWidth() : mainWindow->getWidth();
            height = content != nullptr ? content->getHeight() : mainWindow->getHeight();
        }
        if (width == 0)
            width = defaultWidth;
        if (height == 0)
            height = defaultHeight;
        described.width.assign (StyleLength::pixels (width));
        described.height.assign (StyleLength::pixels (height));
    }
    sizeWindow (width, height);
    mainComponent->setBounds (0, 0, width, height);

    auto& displayed = mainComponent->getDisplayedStyle();
    displayed.width.assign (described.width.get().value);
    displayed.height.assign (described.height.get().value);

    putMainComponentInWindow();

    juce::StringPairArray defaults;
    buildComponents (body, *mainComponent, defaults, -1);

    settleNativeComponents();
    mainComponent->addComponentListener (this);
    layoutChildren (*mainComponent, true, false);
    // The layout is still loading, so the switches' own relayouts wait: lay out again.
    if (switchToDefaults (defaults))
        layoutChildren (*mainComponent, true, false);
}

bool LayoutManager::switchToDefaults (const juce::StringPairArray& defaults)
{
    if (! scripting)
        return false;
    bool switched = false;
    for (const auto& switchId : defaults.getAllKeys())
    {
        const auto caseId = defaults[switchId];
        if (switchTable[switchId] != caseId)
        {
            switchCase (switchId, caseId);
            switched = true;
        }
    }
    return switched;
}

void LayoutManager::buildComponents (const juce::XmlElement& element, LayoutComponent& parent,
                                     juce::StringPairArray& defaults, int insertIndex)
{
    static thread_local int buildDepth = 0;
    if (buildDepth >= maxBuildDepth)
    {
        reportError ("layout nested deeper than " + juce::String (maxBuildDepth) + " levels: the rest is left out", false);
        return;
    }
    struct DepthScope
    {
        DepthScope() { ++buildDepth; }
        ~DepthScope() { --buildDepth; }
    } scope;

    int index = insertIndex;

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
            continue;
        const auto tag = child->getTagName();
        if (tag == "option" || tag == "param")
            continue;

        if (auto* reference = detail::findAttribute (*child, "source"))
        {
            const auto path = SkinSource::getReferencePath (*reference);
            if (documentsBeingBuilt.contains (path) || documentsBeingBuilt.size() >= maxDocumentDepth)
            {
                reportError (path + ": the source chain comes back to a document being built or runs deeper than "
                                 + juce::String (maxDocumentDepth) + " documents",
                             false);
            }
            else if (skinSource != nullptr)
            {
                const auto text = skinSource->loadTextWithParameters (*reference);
                if (text.isNotEmpty())
                {
                    loadedDocuments.add (path);
                    if (auto document = readDocument (text, path))
                    {
                        documentsBeingBuilt.add (path);
                        if (auto* head = detail::getChildPath (*document, "head"))
                        {
                            loadStyles (*head);
                            loadScripts (*head);
                        }
                        if (auto* body = detail::getChildPath (*document, "body"))
                            buildComponents (*body, parent, defaults, -1);
                        documentsBeingBuilt.removeString (path);
                        continue;
                    }
                }
            }
        }

        const auto id = detail::getAttribute (*child, "id");
        const auto text = detail::getLeadingText (*child);

        LayoutComponentDescribedStyle style;
        if (auto* classes = detail::findAttribute (*child, "class"))
            styles.resolveClasses (style, *classes);

        juce::String switchId, caseId;
        if (auto* sw = detail::findAttribute (*child, "switchId"))
        {
            switchId = *sw;
            caseId = detail::getAttribute (*child, "switchCaseId");
            if (! switchTable.contains (switchId))
                switchTable.set (switchId, caseId);
            if (detail::hasAttribute (*child, "defaultCase")
                && detail::readFrameworkBool (detail::getAttribute (*child, "defaultCase")))
                defaults.set (switchId, caseId);
            if (switchTable[switchId] != caseId)
                style.visible.assign (false);
        }

        auto* component = getFactory().createLayoutComponent (tag, id, text, style, skinSource.get(), scriptEngine, child);
        if (component == nullptr)
            continue;

        component->setSwitch (switchId, caseId);
        component->setName (id);
        component->setDescribedStyle (style);
        if (style.persistantState.get() && id.isNotEmpty())
            if (auto saved = internalSettings->getXmlValue (id))
                component->restoreDesktopState (*saved);
        component->applyBehaviourAttributes (*child);
        if (scriptEngine != nullptr)
        {
            component->addListener (scriptEngine);
            if (component->getScript (LayoutComponent::onResized).isNotEmpty())
                component->addComponentListener (scriptEngine);
        }

        const auto& input = component->getAddress (LayoutComponent::inputAddress);
        if (component->getBehaviour() != nullptr && aliasRegistry != nullptr && input.isNotEmpty())
        {
            control::ControlAddress address;
            if (aliasRegistry->translate (input, address))
                if (auto* centre = program::getControlCenter())
                {
                    control::ControlValue value;
                    if (centre->getControlValue (address, value))
                        component->setControlValue (value);
                }
        }

        if (auto* highlight = detail::findAttribute (*child, "dropHighlightClass"))
            component->setDropHighlightStyle (styles.resolve (*highlight), skinSource.get());

        parent.addChildLayoutComponent (component, index);
        component->contentAttributesApplied();
        registerComponent (*component);
        if (index >= 0)
            ++index;

        buildComponents (*child, *component, defaults, -1);
    }
}

void LayoutManager::registerComponent (LayoutComponent& c)
{
    const auto& id = c.getIdentifier();
    if (id.isNotEmpty() && ! isNativeSlotShadowed (c))
        idTable.set (id, &c);

    for (int t = 0; t < 4; ++t)
    {
        const auto& text = c.getAddress (aliasTableAddresses[t]);
        if (text.isNotEmpty())
            aliasTables[t].set (text, &c);
    }

    if (c.getDescribedStyle().persistantState.get() && ! persistentComponents.contains (&c))
        persistentComponents.add (&c);
}

bool LayoutManager::isNativeSlotShadowed (const LayoutComponent& c)
{
    // A native component shows in the first element of its id; the later
    // ones (the same widget's place in another case) stay empty until a
    // switch moves it there. The id keeps finding the slot that shows it.
    if (c.getContentComponent() != nullptr)
        return false;
    auto* native = getFactory().findNativeComponent (c.getIdentifier());
    auto* known = idTable[c.getIdentifier()];
    return native != nullptr && known != nullptr && known != &c && known->getContentComponent() == native;
}

void LayoutManager::unregisterComponent (LayoutComponent& c, bool recursive)
{
    if (recursive)
        for (auto* child : c.getChildLayoutComponents())
            unregisterComponent (*child, true);

    idTable.removeValue (&c);
    addressTable.removeValue (&c);
    for (auto& table : aliasTables)
        table.removeValue (&c);
    persistentComponents.removeAllInstancesOf (&c);
}

void LayoutManager::rebindControlAddresses()
{
    // A name the registry does not know (yet) keeps the skin's text and waits
    // for the next registry: the registry is built again whenever controls
    // come or go (a plug-in's), and a button bound to the invalid address
    // would stay dead after its control arrived. A text that is already an
    // address is bound as it is.
    for (int t = 0; t < 4; ++t)
    {
        juce::StringArray bound;
        for (juce::HashMap<juce::String, LayoutComponent*>::Iterator it (aliasTables[t]); it.next();)
        {
            control::ControlAddress address;
            const bool known = aliasRegistry != nullptr && aliasRegistry->translate (it.getKey(), address) && address.isValid();
            if (! known && ! (address.parse (it.getKey()) && address.isValid()))
                continue;
            const auto canonical = address.toString();
            it.getValue()->setAddress (aliasTableAddresses[t], canonical);
            if (t != valueChangedAliases)
                addressTable.set (canonical, it.getValue());
            bound.add (it.getKey());
        }
        for (const auto& text : bound)
            aliasTables[t].remove (text);
    }
}

//==============================================================================
LayoutComponent* LayoutManager::findComponentById (const juce::String& id) const
{
    return idTable[id];
}

bool LayoutManager::recreateNativeWindow (const juce::String& id)
{
    auto* place = findComponentById (id);
    auto* native = place != nullptr ? dynamic_cast<skarn::HeavyWeightWindowComponent*> (place->getContentComponent()) : nullptr;
    if (native == nullptr)
        return false;
    if (auto* peer = place->isOnDesktop() ? place->getPeer() : nullptr)
    {
        const int flags = peer->getStyleFlags();
        place->removeFromDesktop();
        place->addToDesktop (flags);
    }
    native->createWindowLocked();
    native->repaint();
    return true;
}

LayoutComponent* LayoutManager::findComponentByControlAddress (const juce::String& text) const
{
    if (text.isEmpty())
        return nullptr;
    return addressTable[text];
}

bool LayoutManager::componentHasClass (const juce::String& id, const juce::String& className) const
{
    auto* c = findComponentById (id);
    return c != nullptr && c->getBehaviour() != nullptr && c->getDescribedStyle().classes.contains (className);
}

bool LayoutManager::isMouseOverComponent (const juce::String& id) const
{
    auto* c = findComponentById (id);
    if (c == nullptr || c->getContentComponent() == nullptr)
        return false;
    auto* content = c->getContentComponent();
    return content->isMouseOver (true)
           || juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == content;
}

juce::String LayoutManager::getSkinSourceText (const juce::String& path) const
{
    if (skinSource == nullptr)
        return {};
    if (path.isEmpty())
        return skinSource->getMainDocumentText();
    return skinSource->loadText (path);
}

juce::String LayoutManager::getCurrentCase (const juce::String& switchId) const
{
    return switchTable[switchId];
}

juce::String LayoutManager::evaluateScript (const juce::String& text)
{
    evaluatedScripts.add (text);
    if (evaluatedScripts.size() > maxRecordedScripts)
        evaluatedScripts.remove (0);
    juce::String result;
    if (scriptEngine != nullptr)
        scriptEngine->evaluate (text, result, 0);
    return result;
}

bool LayoutManager::evaluateCondition (const juce::String& text)
{
    return evaluateScript (text) == "true";
}

//==============================================================================
void LayoutManager::insertXml (const juce::String& id, const juce::String& xml, int mode)
{
    auto* target = findComponentById (id);
    if (target == nullptr)
        return;

    auto root = readDocument ("<block>" + xml + "</block>", "fragment");
    if (root == nullptr)
        return;

    LayoutComponent* parent = target;
    int index = -1;
    if (mode == 1)
        index = 0;
    else if (mode >= 2)
    {
        parent = target->getParentLayoutComponent();
        if (parent == nullptr)
            return;
        index = parent->indexOfChildLayoutComponent (target) + (mode == 3 ? 1 : 0);
    }

    juce::StringPairArray defaults;
    buildComponents (*root, *parent, defaults, index);
    layoutChildren (*parent, true, false);
    switchToDefaults (defaults);
    rebindControlAddresses();
}

void LayoutManager::appendXml (const juce::String& id, const juce::String& xml) { insertXml (id, xml, 0); }
void LayoutManager::prependXml (const juce::String& id, const juce::String& xml) { insertXml (id, xml, 1); }
void LayoutManager::insertXmlBefore (const juce::String& id, const juce::String& xml) { insertXml (id, xml, 2); }
void LayoutManager::insertXmlAfter (const juce::String& id, const juce::String& xml) { insertXml (id, xml, 3); }

void LayoutManager::setComponentAttributes (const juce::String& id, const juce::String& xml)
{
    auto element = readDocument (xml, "attributes");
    auto* c = findComponentById (id);
    if (element == nullptr || c == nullptr)
        return;
    c->applyBehaviourAttributes (*element);
    if (auto* highlight = detail::findAttribute (*element, "dropHighlightClass"))
        c->setDropHighlightStyle (styles.resolve (*highlight), skinSource.get());
}

void LayoutManager::removeComponentAttributes (const juce::String& id, const juce::String& xml)
{
    auto element = readDocument (xml, "attributes");
    auto* c = findComponentById (id);
    if (element == nullptr || c == nullptr)
        return;
    c->removeBehaviourAttributes (*element);
}

void LayoutManager::changeClasses (const juce::String& id, const juce::String& classes, bool add, bool animate)
{
    auto* c = findComponentById (id);
    if (c == nullptr || c->getBehaviour() == nullptr)
        return;

    auto list = c->getDescribedStyle().classes;
    for (const auto& name : StyleSheet::splitClasses (classes))
    {
        if (add)
            list.addIfNotAlreadyThere (name);
        else
            list.removeString (name);
    }

    auto record = styles.resolve (list.joinIntoString (" "));
    // A hidden case stays hidden whatever its classes say.
    if (c->getSwitchId().isNotEmpty() && switchTable[c->getSwitchId()] != c->getSwitchCaseId())
        record.visible.assign (false);
    c->setDescribedStyle (record);
    c->applyStyleToContent (skinSource.get());
    relayout (animate);
}

void LayoutManager::addComponentClasses (const juce::String& id, const juce::String& classes, bool animate)
{
    changeClasses (id, classes, true, animate);
}

void LayoutManager::removeComponentClasses (const juce::String& id, const juce::String& classes, bool animate)
{
    changeClasses (id, classes, false, animate);
}

void LayoutManager::cancelAnimations (LayoutComponent& c)
{
    for (auto* child : c.getChildLayoutComponents())
        cancelAnimations (*child);
    animator().cancelAnimation (&c, true);
}

void LayoutManager::removeComponent (const juce::String& id, int fadeOutMs)
{
    auto* c = findComponentById (id);
    if (c == nullptr)
        return;

    if (fadeOutMs > 0 && c->isShowing())
        animator().fadeOut (c, fadeOutMs);

    if (auto* parent = c->getParentComponent())
        parent->removeChildComponent (c);

    for (int i = desktopWindows.size(); --i >= 0;)
    {
        auto* window = desktopWindows[i];
        auto* layoutParent = desktopWindowParents[i];
        if (window == c)
        {
            c->removeFromDesktop();
            desktopWindows.remove (i);
            desktopWindowParents.remove (i);
        }
        else if (layoutParent != nullptr && (layoutParent == c || c->isParentOf (layoutParent)))
        {
            window->removeFromDesktop();
            layoutParent->addChildComponent (window);
            desktopWindows.remove (i);
            desktopWindowParents.remove (i);
        }
    }

    unregisterComponent (*c, true);
    cancelAnimations (*c);
    if (c == mainComponent.get())
    {
        c->removeComponentListener (this);
        mainComponent.reset();
    }
    else
    {
        delete c;
    }
}

//==============================================================================
LayoutComponent* LayoutManager::findSwitchCase (LayoutComponent& from, const juce::String& switchId,
                                                const juce::String& caseId)
{
    const auto children = from.getChildLayoutComponents();
    for (int i = children.size(); --i >= 0;)
    {
        auto* child = children[i];
        if (child->getSwitchId() == switchId && child->getSwitchCaseId() == caseId)
            return child;
        if (auto* found = findSwitchCase (*child, switchId, caseId))
            return found;
    }
    return nullptr;
}

namespace
{
// A slot whose native component another slot of the same id has since
// taken in still names it, but no longer holds it.
bool holdsItsContent (LayoutComponent& slot)
{
    auto* content = slot.getContentComponent();
    return content != nullptr && content->getParentComponent() == &slot;
}
} // namespace

bool LayoutManager::isHiddenCase (const LayoutComponent& c) const
{
    return c.getSwitchId().isNotEmpty() && switchTable[c.getSwitchId()] != c.getSwitchCaseId();
}

void LayoutManager::collectEmptyNativeSlots (LayoutComponent& from, juce::StringArray& ids)
{
    const auto children = from.getChildLayoutComponents();
    for (int i = children.size(); --i >= 0;)
    {
        auto* child = children[i];
        if (isHiddenCase (*child))
            continue; // a case not shown keeps its slots empty: the shown one takes the components
        const auto& id = child->getIdentifier();
        if (id.isNotEmpty() && ! holdsItsContent (*child) && getFactory().findNativeComponent (id) != nullptr)
            ids.addIfNotAlreadyThere (id);
        collectEmptyNativeSlots (*child, ids);
    }
}

void LayoutManager::detachNativeComponents (LayoutComponent& from, const juce::StringArray& ids,
                                            std::map<juce::String, juce::Component*>& taken)
{
    const auto children = from.getChildLayoutComponents();
    for (int i = children.size(); --i >= 0;)
    {
        auto* child = children[i];
        const auto& id = child->getIdentifier();
        if (ids.contains (id) && taken.find (id) == taken.end() && child->getContentComponent() != nullptr
            && child->getContentComponent() == getFactory().findNativeComponent (id))
            taken[id] = child->takeContentComponent();
        detachNativeComponents (*child, ids, taken);
    }
}

void LayoutManager::attachNativeComponents (LayoutComponent& to, std::map<juce::String, juce::Component*>& taken)
{
    for (auto* child : to.getChildLayoutComponents())
    {
        if (isHiddenCase (*child))
            continue;
        const auto& id = child->getIdentifier();
        auto it = taken.find (id);
        if (it != taken.end() && ! holdsItsContent (*child))
        {
            child->setContentComponent (it->second);
            it->second->setName (id);
            taken.erase (it);
        }
        registerComponent (*child);
        attachNativeComponents (*child, taken);
    }
}

bool LayoutManager::isShownSlot (const LayoutComponent& c) const
{
    for (auto* slot = &c; slot != nullptr; slot = slot->getParentLayoutComponent())
        if (isHiddenCase (*slot))
            return false;
    return true;
}

LayoutComponent* LayoutManager::findShownEmptySlot (LayoutComponent& from, const juce::String& id)
{
    for (auto* child : from.getChildLayoutComponents())
    {
        if (isHiddenCase (*child))
            continue;
        if (child->getIdentifier() == id && ! holdsItsContent (*child))
            return child;
        if (auto* found = findShownEmptySlot (*child, id))
            return found;
    }
    return nullptr;
}

void LayoutManager::settleNativeComponents()
{
    // A widget with slots in several cases, some nested in others' cases,
    // can be left by a switch (or by the build, which fills the first slot
    // met) in a slot that does not show while a shown one of its id stays
    // empty. Which of the shown ones a switch chose is not undone here.
    if (mainComponent == nullptr)
        return;
    for (const auto& id : getFactory().getNativeComponentIds())
    {
        auto* native = getFactory().findNativeComponent (id);
        if (native == nullptr)
            continue;
        auto* slot = dynamic_cast<LayoutComponent*> (native->getParentComponent());
        const bool placed = slot != nullptr && slot->getContentComponent() == native;
        if (! placed || isShownSlot (*slot))
            continue;
        auto* target = findShownEmptySlot (*mainComponent, id);
        if (target == nullptr)
            continue;
        target->setContentComponent (slot->takeContentComponent());
        native->setName (id);
        idTable.set (id, target);
    }
}

void LayoutManager::switchCase (const juce::String& switchId, const juce::String& caseId)
{
    if (mainComponent == nullptr)
        return;

    const auto oldCaseId = switchTable[switchId];
    auto* oldCase = findSwitchCase (*mainComponent, switchId, oldCaseId);
    auto* newCase = findSwitchCase (*mainComponent, switchId, caseId);
    if (oldCase == nullptr || newCase == nullptr)
        return;

    juce::StringArray ids;
    if (newCase->getIdentifier().isNotEmpty() && newCase->getContentComponent() == nullptr
        && getFactory().findNativeComponent (newCase->getIdentifier()) != nullptr)
        ids.add (newCase->getIdentifier());
    collectEmptyNativeSlots (*newCase, ids);

    std::map<juce::String, juce::Component*> taken;
    if (oldCase != newCase)
    {
        const auto oldId = oldCase->getIdentifier();
        if (ids.contains (oldId) && oldCase->getContentComponent() != nullptr
            && oldCase->getContentComponent() == getFactory().findNativeComponent (oldId))
            taken[oldId] = oldCase->takeContentComponent();
        detachNativeComponents (*oldCase, ids, taken);
    }
    for (const auto& id : ids)
        if (taken.find (id) == taken.end())
        {
            // The slot that holds the native component now: with an id in
            // more places than one, that need not be the one the id names.
            auto* native = getFactory().findNativeComponent (id);
            auto* slot = native != nullptr ? dynamic_cast<LayoutComponent*> (native->getParentComponent()) : nullptr;
            if (slot == nullptr || slot->getContentComponent() != native)
                slot = findComponentById (id);
            if (slot != nullptr && slot->getContentComponent() != nullptr
                && slot->getContentComponent() == getFactory().findNativeComponent (id))
                taken[id] = slot->takeContentComponent();
        }

    if (newCase->getContentComponent() == nullptr)
    {
        auto it = taken.find (newCase->getIdentifier());
        if (it != taken.end())
        {
            newCase->setContentComponent (it->second);
            taken.erase (it);
        }
    }
    registerComponent (*newCase);
    attachNativeComponents (*newCase, taken);

    // A native component without a slot in the new case goes back where it was found.
    for (auto& entry : taken)
        if (auto* slot = findComponentById (entry.first))
            if (slot->getContentComponent() == nullptr)
                slot->setContentComponent (entry.second);

    switchTable.set (switchId, caseId);
    settleNativeComponents();
    oldCase->getDescribedStyle().visible.assign (false);
    newCase->getDescribedStyle().visible.assign (true);
    relayout (false);
    notify (this, core::UnaryNotification<LayoutManager, LayoutManagerListener, &LayoutManagerListener::layoutBoxChanged,
                                          LayoutComponent*> (newCase));
}

//==============================================================================
void LayoutManager::restyleLayout (const juce::XmlElement* body)
{
    if (mainComponent == nullptr || mainComponent->getBehaviour() == nullptr)
        return;

    auto style = body != nullptr ? styles.resolve (detail::getAttribute (*body, "class")) : LayoutComponentDescribedStyle();
    mainComponent->setDescribedStyle (style);
    if (style.width.isSet() && style.height.isSet())
    {
        sizeWindow (style.width.get().value, style.height.get().value);
        mainComponent->setSize (style.width.get().value, style.height.get().value);
    }
    mainComponent->applyStyleToContent (skinSource.get());
    restyleChildren (*mainComponent);
}

void LayoutManager::restyleChildren (LayoutComponent& c)
{
    for (auto* child : c.getChildLayoutComponents())
    {
        auto record = styles.resolve (child->getDescribedStyle().classes.joinIntoString (" "));
        if (child->getSwitchId().isNotEmpty() && switchTable.contains (child->getSwitchId())
            && switchTable[child->getSwitchId()] != child->getSwitchCaseId())
            record.visible.assign (false);
        child->setDescribedStyle (record);
        child->setImageProvider (skinSource.get());
        child->applyStyleToContent (skinSource.get());
        restyleChildren (*child);
    }
}

void LayoutManager::updateDebugTitle()
{
    // A designer sees the size the skin is laid out for.
    if (debugWindow == nullptr || mainComponent == nullptr)
        return;
    if (auto* top = mainComponent->getTopLevelComponent(); top != nullptr && top != mainComponent.get())
        top->setName (juce::String (mainComponent->getWidth()) + "x" + juce::String (mainComponent->getHeight()));
}

//==============================================================================
void LayoutManager::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (int id = reloadLayoutAndStyleCommand; id <= disableDebugTrackingCommand; ++id)
        commands.add (id);
}

void LayoutManager::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    switch (commandID)
    {
        case reloadLayoutAndStyleCommand:
            result.setInfo ("Reload layout and style", "Reload layout and style", "Layout", 0);
            if (ownsWindow)
                result.addDefaultKeypress (juce::KeyPress::F5Key, juce::ModifierKeys::noModifiers);
            break;
        case reloadLayoutCommand: result.setInfo ("Reload layout", "Reload layout", "Layout", 0); break;
        case reloadStyleCommand: result.setInfo ("Reload style", "Reload style", "Layout", 0); break;
        case openLayoutCommand:
            result.setInfo ("Open layout", "Open layout", "Layout", 0);
            if (ownsWindow)
                result.addDefaultKeypress (juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier);
            break;
        case enableDebugTrackingCommand:
            result.setInfo ("enableDebugTracking", "enableDebugTracking", "debug", 0);
            break;
        case disableDebugTrackingCommand:
            result.setInfo ("disableDebugTracking", "disableDebugTracking", "debug", 0);
            break;
        default: break;
    }
}

bool LayoutManager::perform (const InvocationInfo& info)
{
    const auto reopen = [this] (bool s, bool sc, bool b, bool clearS, bool clearSc, bool clearL)
    {
        notifyAboutToLoad();
        if (skinPath.isEmpty())
        {
            if (skinSource == nullptr)
                return;
            auto* source = skinSource.release();
            clearLayout (clearS, clearSc, clearL);
            loadApplication (source, s, sc, b);
            return;
        }
        clearLayout (clearS, clearSc, clearL);
        if (openLayout (skinPath, s, sc, b) != loaded)
            openUserLayout (skinPath);
    };

    switch (info.commandID)
    {
        case reloadLayoutAndStyleCommand: reopen (true, true, true, true, true, true); return true;
        case reloadLayoutCommand: reopen (false, true, true, false, true, true); return true;
        case reloadStyleCommand: reopen (true, true, false, true, true, false); return true;
        case openLayoutCommand:
        {
            const auto start = juce::File::isAbsolutePath (skinPath) ? juce::File (skinPath) : juce::File();
            chooser = std::make_unique<juce::FileChooser> ("Open", start, "*.*", true);
            juce::WeakReference<LayoutManager> self (this);
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::canSelectDirectories,
                                  [self] (const juce::FileChooser& fc)
                                  {
                                      auto* manager = self.get();
                                      const auto chosen = fc.getResult();
                                      if (manager == nullptr || chosen == juce::File())
                                          return;
                                      manager->clearLayout (true, true, true);
                                      manager->openUserLayout (chosen.getFullPathName());
                                  });
            return true;
        }
        case enableDebugTrackingCommand:
        case disableDebugTrackingCommand:
            if (debugProxy != nullptr)
                debugProxy->setTracking (info.commandID == enableDebugTrackingCommand);
            return true;
        default: return false;
    }
}

//==============================================================================
void LayoutManager::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (mainComponent != nullptr && &c == mainComponent.get() && wasResized)
    {
        mainComponent->getDisplayedStyle().width.assign (c.getWidth());
        mainComponent->getDisplayedStyle().height.assign (c.getHeight());
        relayout (false);
        updateDebugTitle();
    }
}

void LayoutManager::componentVisibilityChanged (juce::Component& c)
{
    if (&c == mainWindow)
        relayout (false);
}

void LayoutManager::componentNameChanged (juce::Component& c)
{
    // The program names its window after its document: beside the debug
    // window the size stays the title.
    if (&c == mainWindow && debugWindow != nullptr)
        updateDebugTitle();
}

void LayoutManager::componentBeingDeleted (juce::Component& c)
{
    if (&c == mainWindow)
        mainWindow = nullptr;
}
}

//==============================================================================
// The layout pass
namespace maquillage
{
LayoutComponent* LayoutManager::relayout (bool animate)
{
    if (state == 1)
        return mainComponent.get();

    if (! animate)
        animator().cancelAllAnimations (true);

    if (mainComponent != nullptr)
    {
        if (mainWindow == nullptr || ! mainWindow->isVisible())
            return mainComponent.get();
        layoutChildren (*mainComponent, true, animate);
    }

    LayoutComponent root (nullptr, {}, nullptr, true);
    auto& displayed = root.getDisplayedStyle();
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                          ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                          : juce::Rectangle<int>();
    displayed.visible = true;
    displayed.x.assign (0);
    displayed.y.assign (0);
    displayed.width.assign (area.getWidth());
    displayed.height.assign (area.getHeight());

    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = dynamic_cast<LayoutComponent*> (desktop.getComponent (i)))
            if (desktopWindows.contains (c))
            {
                layoutComponent (*c, animate, &root, false);
                layoutChildren (*c, true, animate);
            }

    return mainComponent.get();
}

void LayoutManager::layoutChildren (LayoutComponent& c, bool recursive, bool animate)
{
    for (auto* child : c.getChildLayoutComponents())
        layoutComponent (*child, animate, &c, recursive);
}

void LayoutManager::setComponentVisibility (LayoutComponent& c, bool visible, bool animate)
{
    if (animate)
    {
        if (visible && ! c.isVisible())
            animator().fadeIn (&c, animationMs);
        else if (! visible && c.isVisible())
            animator().fadeOut (&c, animationMs);
        return;
    }

    if (visible)
        c.setAlpha (1.0f);
    c.setVisible (visible);
}

void LayoutManager::setComponentBounds (LayoutComponent& c, int x, int y, int w, int h, bool animate)
{
    if (c.getDescribedStyle().isOnDesktop.get() >= 2)
        return;

    const juce::Rectangle<int> bounds (x, y, juce::jmax (0, w), juce::jmax (0, h));
    if (animate)
        animator().animateComponent (&c, bounds, 1.0f, animationMs, false, 1.0, 1.0);
    else
        c.setBounds (bounds);
}

int LayoutManager::textSize (LayoutComponent& c, const Axis& axis)
{
    const auto& s = c.getDescribedStyle();
    if (axis.horizontal)
        return juce::Font ((float) s.fontHeight.get(), s.fontStyle.get()).getStringWidth (c.getText());
    return c.getText().isNotEmpty() ? juce::roundToInt (s.fontHeight.get()) : 0;
}

int LayoutManager::resolvedSize (LayoutComponent& c, const Axis& axis)
{
    if (c.hasFixedSize())
        return axis.currentSize (c);

    const auto& s = c.getDescribedStyle();
    const auto& length = (s.*axis.size).get();
    if (! length.relative)
        return length.value;

    if (length.value > 0)
    {
        auto* ancestor = c.getParentLayoutComponent();
        const int reference = ancestor != nullptr ? resolvedSize (*ancestor, axis) : 0;
        int v = length.resolve (reference);
        if ((s.*axis.minSize).isSet())
            v = juce::jmax (v, (s.*axis.minSize).get().resolve (reference));
        if ((s.*axis.maxSize).isSet())
            v = juce::jmin (v, (s.*axis.maxSize).get().resolve (reference));
        return v;
    }

    if (auto* parent = c.getParentLayoutComponent())
        return getAutoShare (*parent, axis.horizontal);
    return 0;
}

int LayoutManager::childrenSize (LayoutComponent& c, const Axis& axis)
{
    int sum = 0;
    for (auto* child : c.getChildLayoutComponents())
    {
        const auto& s = child->getDescribedStyle();
        if (! s.visible.get() || s.isOnDesktop.get() != 0 || (s.*axis.size).get().relative)
            continue;
        const auto& displayed = child->getDisplayedStyle().*axis.displayedSize;
        sum += (displayed.isSet() ? displayed.get() : resolvedSize (*child, axis)) + (s.*axis.marginStart).get()
               + (s.*axis.marginEnd).get();
    }
    return sum;
}

int LayoutManager::specialSize (LayoutComponent& c, LayoutComponent* parent, int code, const Axis& axis)
{
    switch (code)
    {
        case StyleLength::autoSize: return parent != nullptr ? getAutoShare (*parent, axis.horizontal) : code;
        case StyleLength::childrenSize: return childrenSize (c, axis);
        case StyleLength::textSize: return textSize (c, axis);
        default: return code;
    }
}

int LayoutManager::getAutoShare (LayoutComponent& parent, bool horizontal)
{
    const auto& axis = horizontal ? xAxis : yAxis;

    // A share that is asked for again while it is being computed (a child whose
    // size is "text" or "children" stands for the share itself) counts as 0.
    if (autoShareInProgress.contains (&parent))
        return 0;
    autoShareInProgress.add (&parent);
    struct Done
    {
        juce::Array<LayoutComponent*>& list;
        ~Done() { list.removeLast(); }
    } done { autoShareInProgress };

    struct AutoChild
    {
        bool hasMax, hasMin;
        StyleLength max, min;
    };
    std::vector<AutoChild> autos;
    double fixed = 0;

    const auto children = parent.getChildLayoutComponents();
    for (int i = children.size(); --i >= 0;)
    {
        auto* child = children[i];
        const auto& s = child->getDescribedStyle();
        if (! s.visible.get() || (s.isOnDesktop.isSet() && s.isOnDesktop.get() != 0))
            continue;

        const auto& length = (s.*axis.size).get();
        if (length.relative && length.value == StyleLength::autoSize)
        {
            autos.push_back ({ (s.*axis.maxSize).isSet(), (s.*axis.minSize).isSet(), (s.*axis.maxSize).get(),
                               (s.*axis.minSize).get() });
            continue;
        }

        if (! length.relative)
            fixed += length.value;
        else
        {
            const auto& displayed = child->getDisplayedStyle().*axis.displayedSize;
            if (displayed.isSet() && ! (s.*axis.minSize).isSet() && ! (s.*axis.maxSize).isSet())
                fixed += displayed.get();
            else
                fixed += resolvedSize (*child, axis);
        }
    }

    const auto& ps = parent.getDescribedStyle();
    const auto& parentDisplayed = parent.getDisplayedStyle().*axis.displayedSize;
    double space;
    if (parentDisplayed.isSet())
        space = parentDisplayed.get();
    else if ((ps.*axis.size).get().isPercent())
    {
        double ancestorSize = 0;
        if (auto* ancestor = parent.getParentLayoutComponent())
        {
            const auto& ad = ancestor->getDisplayedStyle().*axis.displayedSize;
            const auto& as = ancestor->getDescribedStyle();
            ancestorSize = (ad.isSet() ? ad.get() : resolvedSize (*ancestor, axis)) - (as.*axis.paddingStart).get()
                           - (as.*axis.paddingEnd).get();
        }
        space = ancestorSize * (ps.*axis.size).get().value / 100.0;
    }
    else
        space = resolvedSize (parent, axis);
    space -= (ps.*axis.paddingStart).get() + (ps.*axis.paddingEnd).get();

    int count = (int) autos.size();
    if (count == 0)
        return 0;

    const double firstShare = (space - fixed) / count;
    const int reference = (int) space;
    double sumMinAll = 0, sumMaxBelow = 0, sumMinAbove = 0;
    for (const auto& a : autos)
    {
        const int max = a.max.resolve (reference), min = a.min.resolve (reference);
        if (a.hasMin)
            sumMinAll += min;
        if (a.hasMax && max < firstShare)
        {
            --count;
            fixed += max;
            sumMaxBelow += max;
        }
        else if (a.hasMin && min > firstShare)
        {
            --count;
            fixed += min;
            sumMinAbove += min;
        }
    }

    if (count > 0)
        return (int) ((space - fixed) / count);

    if (horizontal)
    {
        if (space >= fixed)
            return (int) firstShare;
        return (int) (space < sumMinAll ? firstShare : space - sumMinAll);
    }

    if (space == fixed)
        return (int) firstShare;
    if (space > fixed)
        return (int) (space < sumMaxBelow ? firstShare : space - sumMaxBelow);
    return (int) (space < sumMinAbove ? firstShare : space - sumMinAbove);
}

int LayoutManager::stackOffset (LayoutComponent& c, LayoutComponent& parent, const Axis& axis)
{
    const auto positioning = (c.getDescribedStyle().*axis.positioning).get();
    int offset = 0;
    for (auto* sibling : parent.getChildLayoutComponents())
    {
        if (sibling == &c)
            break;
        const auto& s = sibling->getDescribedStyle();
        if (! s.visible.get() || (s.*axis.positioning).get() != positioning)
            continue;

        const auto& length = (s.*axis.size).get();
        int size;
        if (! length.relative)
            size = length.value;
        else if (length.value > 0)
            size = length.resolve (axis.currentSize (parent));
        else if (length.value == StyleLength::autoSize)
            size = getAutoShare (parent, axis.horizontal);
        else if (length.value == StyleLength::childrenSize)
            size = childrenSize (*sibling, axis);
        else
            size = textSize (*sibling, axis);

        const int boundsReference = axis.horizontal ? (parent.getDisplayedStyle().width.get()) : -1;
        if ((s.*axis.minSize).isSet())
            size = juce::jmax (size, (s.*axis.minSize).get().resolve (boundsReference));
        if ((s.*axis.maxSize).isSet())
            size = juce::jmin (size, (s.*axis.maxSize).get().resolve (boundsReference));
        offset += size;
    }
    return offset;
}

void LayoutManager::layoutComponent (LayoutComponent& c, bool animate, LayoutComponent* parent, bool recursive)
{
    const bool animateAtStart = animate;
    auto& s = c.getDescribedStyle();
    auto& d = c.getDisplayedStyle();

    bool fadeDeferred = false;
    if (animate && s.visible.get() && ! d.visible)
    {
        c.setAlpha (0.0f);
        animate = false;
        fadeDeferred = true;
    }
    else
    {
        setComponentVisibility (c, s.visible.get(), animate);
    }

    if (! s.visible.get())
    {
        d.visible = false;
        return;
    }

    if (! s.isOnDesktop.isSet())
    {
        int pw = 0, ph = 0, iw = 0, ih = 0;
        bool pwDisplayed = false, phDisplayed = false;
        if (parent != nullptr)
        {
            const auto& pd = parent->getDisplayedStyle();
            const auto& ps = parent->getDescribedStyle();
            pwDisplayed = pd.width.isSet();
            phDisplayed = pd.height.isSet();
            pw = pwDisplayed ? pd.width.get() : resolvedSize (*parent, xAxis);
            ph = phDisplayed ? pd.height.get() : resolvedSize (*parent, yAxis);
            iw = pw - ps.paddingLeft.get() - ps.paddingRight.get();
            ih = ph - ps.paddingTop.get() - ps.paddingBottom.get();
        }

        int x = s.x.get().resolve (iw);
        int y = s.y.get().resolve (ih);
        int w = s.width.get().resolve (iw);
        int h = s.height.get().resolve (ih);

        if (w < 0)
            w = specialSize (c, parent, w, xAxis);
        if (h < 0)
            h = specialSize (c, parent, h, yAxis);

        if (s.minWidth.isSet())
            w = juce::jmax (w, s.minWidth.get().resolve (iw));
        if (s.maxWidth.isSet())
            w = juce::jmin (w, s.maxWidth.get().resolve (iw));
        if (s.minHeight.isSet())
            h = juce::jmax (h, s.minHeight.get().resolve (ih));
        if (s.maxHeight.isSet())
            h = juce::jmin (h, s.maxHeight.get().resolve (ih));

        w -= s.marginLeft.get() + s.marginRight.get();
        h -= s.marginTop.get() + s.marginBottom.get();

        const auto xp = s.xPositionning.get();
        const auto yp = s.yPositionning.get();

        if (xp == Positioning::left)
            x += parent != nullptr ? stackOffset (c, *parent, xAxis) : 0;
        else if (xp == Positioning::right && parent != nullptr)
            x = pw - w - x - stackOffset (c, *parent, xAxis);
        else if (xp == Positioning::center && parent != nullptr)
            x = (int) (pw * 0.5 + x - w * 0.5) - (pwDisplayed ? s.marginLeft.get() : 0);

        if (yp == Positioning::top)
            y += parent != nullptr ? stackOffset (c, *parent, yAxis) : 0;
        else if (yp == Positioning::bottom && parent != nullptr)
            y = ph - h - y - stackOffset (c, *parent, yAxis);
        else if (yp == Positioning::center && parent != nullptr)
            y = (int) (ph * 0.5 + y - h * 0.5) - (phDisplayed ? s.marginTop.get() : 0);

        if (parent != nullptr)
        {
            x += parent->getDescribedStyle().paddingLeft.get();
            y += parent->getDescribedStyle().paddingTop.get();
        }
        x = xp == Positioning::right ? x - s.marginRight.get() : x + s.marginLeft.get();
        y = yp == Positioning::bottom ? y - s.marginBottom.get() : y + s.marginTop.get();

        if (s.minX.isSet())
            x = juce::jmax (x, s.minX.get().value);
        if (s.maxX.isSet())
            x = juce::jmin (x, s.maxX.get().value);
        if (s.minY.isSet())
            y = juce::jmax (y, s.minY.get().value);
        if (s.maxY.isSet())
            y = juce::jmin (y, s.maxY.get().value);

        d.visible = true;
        d.x.assign (x);
        d.y.assign (y);
        d.width.assign (w);
        d.height.assign (h);
        setComponentBounds (c, x, y, w, h, animate);
    }
    else if (s.isOnDesktop.get() > 0)
    {
        if (! desktopWindows.contains (&c))
        {
            auto* layoutParent = c.getParentLayoutComponent();
            c.addToDesktop (s.desktopFlags.isSet() ? s.desktopFlags.get() : defaultDesktopFlags);
            c.setLookAndFeel (lookAndFeel);
            if (s.x.isSet() && s.y.isSet())
                c.setBounds (s.x.get().value, s.y.get().value, s.width.get().value, s.height.get().value);
            else
                c.setSize (s.width.get().value, s.height.get().value);
            desktopWindows.add (&c);
            desktopWindowParents.add (layoutParent);
        }
        if (s.isOnDesktop.get() != d.desktopState)
        {
            c.setOnDesktop (s.isOnDesktop.get(), true);
            d.desktopState = s.isOnDesktop.get();
        }
        if (s.isOnDesktop.get() < 2)
            c.setBounds (s.x.get().value, s.y.get().value, s.width.get().value, s.height.get().value);
    }

    c.contentLayoutDone();
    if (recursive)
        layoutChildren (c, recursive, animate);

    if (fadeDeferred)
        setComponentVisibility (c, s.visible.get(), animateAtStart);
}
}
