#include "maquillage_LayoutDebugWindow.h"

#include "maquillage_LayoutComponent.h"
#include "maquillage_LayoutManager.h"
#include "maquillage_SkinSource.h"

namespace maquillage
{
namespace
{
// The first text of the code view: the library's name drawn in letters.
const char debugBanner[] = R"(/*
                               _ _ _
  _ __ ___   __ _  __ _ _   _ (_) | | __ _  __ _  ___
 | '_ ` _ \ / _` |/ _` | | | || | | |/ _` |/ _` |/ _ \
 | | | | | | (_| | (_| | |_| || | | | (_| | (_| |  __/
 |_| |_| |_|\__,_|\__, |\__,_||_|_|_|\__,_|\__, |\___|
                     |_|                   |___/

        maquillage
*/
)";
}

//==============================================================================
StyleSourceOptionComponent::StyleSourceOptionComponent (const juce::String& k, int r, bool enabled, bool toggles)
    : togglesSource (toggles)
{
    addAndMakeVisible (enable);
    enable.addListener (this);
    setEntry (k, r, enabled);
}

StyleSourceOptionComponent::~StyleSourceOptionComponent() { enable.removeListener (this); }

void StyleSourceOptionComponent::setEntry (const juce::String& k, int r, bool enabled)
{
    key = k;
    title = k.isEmpty() ? juce::String ("[root]") : k;
    // Named after what it shows, for those who look for it.
    setName (title);
    row = r;
    enable.setToggleState (enabled, juce::dontSendNotification);
    repaint();
}

void StyleSourceOptionComponent::paint (juce::Graphics& g)
{
    const int h = getHeight();
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont ((float) h * 0.6f);
    const int x = h + 6;
    g.drawText (title, x, 0, juce::jmax (0, enable.getX() - x), h, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xffd3d3d3));
    g.fillRect (0, h - 1, getWidth(), 1);
}

void StyleSourceOptionComponent::resized() { enable.setBounds (getWidth() - 100, 1, 100, getHeight() - 2); }

void StyleSourceOptionComponent::mouseUp (const juce::MouseEvent&)
{
    const auto clicked = key;
    listeners.call ([&] (StyleSourceListener& l) { l.sourceClicked (clicked); });
}

void StyleSourceOptionComponent::buttonClicked (juce::Button* button)
{
    if (button != &enable || ! togglesSource)
        return;
    const int clicked = row;
    listeners.call ([&] (StyleSourceListener& l) { l.sourceEnableToggled (clicked); });
}

//==============================================================================
juce::Component* DebugListModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    const auto keys = ready ? getKeys() : juce::StringArray();
    if (row < 0 || row >= keys.size())
    {
        delete existing;
        return nullptr;
    }

    const auto& key = keys[row];
    if (auto* option = dynamic_cast<StyleSourceOptionComponent*> (existing))
    {
        option->setEntry (key, row, isEnabled (key));
        return option;
    }
    delete existing;
    auto* option = new StyleSourceOptionComponent (key, row, isEnabled (key), togglesSources());
    option->addStyleSourceListener (&window);
    return option;
}

juce::StringArray StructureModel::getKeys() const { return manager.getLoadedDocuments(); }

juce::StringArray StyleModel::getKeys() const { return manager.getStyleSheet().getStyleSources(); }

bool StyleModel::isEnabled (const juce::String& key) const { return manager.getStyleSheet().isSourceEnabled (key); }

//==============================================================================
int XmlCodeTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    return juce::CppTokeniserFunctions::readNextToken (source);
}

juce::CodeEditorComponent::ColourScheme XmlCodeTokeniser::getDefaultColourScheme()
{
    struct Type
    {
        const char* name;
        juce::uint32 colour;
    };

    // In the order of the C++ tokeniser's token types.
    static const Type types[] = { { "Error", 0xffcc0000 },          { "Comment", 0xff00aa00 },
                                  { "C++ keyword", 0xff0000cc },    { "Identifier", 0xff000000 },
                                  { "Integer literal", 0xff880000 }, { "Float literal", 0xff885500 },
                                  { "String literal", 0xff990099 },  { "Operator", 0xff225500 },
                                  { "Bracket", 0xff000055 },        { "Punctuation", 0xff004400 },
                                  { "Preprocessor line", 0xff660000 } };

    juce::CodeEditorComponent::ColourScheme scheme;
    for (const auto& t : types)
        scheme.set (t.name, juce::Colour (t.colour));
    return scheme;
}

//==============================================================================
LayoutDebugWindow::LayoutDebugWindow (LayoutManager& m, juce::ApplicationCommandManager* c)
    : mainManager (m), commands (c), structureModel (m, *this), styleModel (m, *this)
{
    tabs.setName ("tabs");
    structureList.setName ("structure");
    styleList.setName ("style");
    structureList.setModel (&structureModel);
    styleList.setModel (&styleModel);
    structureList.setRowHeight (StyleSourceOptionComponent::rowHeight);
    styleList.setRowHeight (StyleSourceOptionComponent::rowHeight);
    // The tab is light grey: the switch is drawn dark to be read on it.
    debugMode.setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    debugMode.setColour (juce::ToggleButton::tickColourId, juce::Colours::black);
    debugMode.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::darkgrey);
    watchPanel.addAndMakeVisible (debugMode);
    watchPanel.addAndMakeVisible (propertyPanel);
    tabs.addTab ("structure", juce::Colours::lightgrey, &structureList, false);
    tabs.addTab ("style", juce::Colours::lightgrey, &styleList, false);
    tabs.addTab ("watch", juce::Colours::lightgrey, &watchPanel, false);
    watchPanel.addComponentListener (this);

    for (auto* button : { &reloadLayoutAndStyleButton, &reloadLayoutButton, &reloadStyleButton })
        button->addListener (this);
    debugMode.addListener (this);

    editor.setName ("code");
    document.replaceAllContent (debugBanner);

    layout = std::make_unique<LayoutManager>();
    // Without scripting: the process-wide script engine keeps serving the
    // program's own manager, whose stores it reaches.
    layout->initialise (nullptr, nullptr, 0, 0, false, false);
    layout->registerNativeComponent (&reloadLayoutAndStyleButton, "reloadLayoutAndStyle");
    layout->registerNativeComponent (&reloadLayoutButton, "reloadLayout");
    layout->registerNativeComponent (&reloadStyleButton, "reloadStyle");
    layout->registerNativeComponent (&tabs, "leftPanel");
    layout->registerNativeComponent (&editor, "rightPanel");
    layout->loadApplication (new SkinSourceBinaryData(), true, false, true);
    // The factory names a native component after its id.
    tabs.setName ("tabs");

    // In the screen's far corner, so that it hides as little of the
    // program's window (at the screen's origin by default) as it can.
    if (auto* own = layout->getMainWindow())
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            own->setTopLeftPosition (juce::jmax (display->userArea.getX(), display->userArea.getRight() - own->getWidth()),
                                     juce::jmax (display->userArea.getY(), display->userArea.getBottom() - own->getHeight()));
}

LayoutDebugWindow::~LayoutDebugWindow()
{
    watchPanel.removeComponentListener (this);
    layout.reset();
    structureList.setModel (nullptr);
    styleList.setModel (nullptr);
}

juce::Component* LayoutDebugWindow::getWindow() const { return layout != nullptr ? layout->getMainWindow() : nullptr; }

void LayoutDebugWindow::refreshAfterLoad()
{
    propertyPanel.setComponent (nullptr);
    structureModel.setReady (true);
    styleModel.setReady (true);
    structureList.updateContent();
    styleList.updateContent();
    structureList.repaint();
    styleList.repaint();
}

void LayoutDebugWindow::invokeCommand (int commandId)
{
    const juce::ApplicationCommandTarget::InvocationInfo info (commandId);
    if (commands != nullptr)
        commands->invoke (info, true);
    else
        mainManager.invoke (info, true);
}

void LayoutDebugWindow::sourceEnableToggled (int row)
{
    const auto& sources = mainManager.getStyleSheet().getStyleSources();
    if (! juce::isPositiveAndBelow (row, sources.size()))
        return;
    auto* option = dynamic_cast<StyleSourceOptionComponent*> (styleList.getComponentForRowNumber (row));
    if (option == nullptr)
        return;
    mainManager.getStyleSheet().setSourceEnabled (sources[row], option->getToggle().getToggleState());
    invokeCommand (LayoutManager::reloadStyleCommand);
}

void LayoutDebugWindow::sourceClicked (const juce::String& key)
{
    document.replaceAllContent (mainManager.getSkinSourceText (key));
}

void LayoutDebugWindow::buttonClicked (juce::Button* button)
{
    if (button == &reloadLayoutAndStyleButton)
        invokeCommand (LayoutManager::reloadLayoutAndStyleCommand);
    else if (button == &reloadLayoutButton)
        invokeCommand (LayoutManager::reloadLayoutCommand);
    else if (button == &reloadStyleButton)
        invokeCommand (LayoutManager::reloadStyleCommand);
    else if (button == &debugMode)
        invokeCommand (debugMode.getToggleState() ? LayoutManager::enableDebugTrackingCommand
                                                  : LayoutManager::disableDebugTrackingCommand);
}

void LayoutDebugWindow::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (&c != &watchPanel || ! wasResized)
        return;
    debugMode.setBounds (1, 0, c.getWidth() - 2, 20);
    propertyPanel.setBounds (1, 30, c.getWidth() - 2, c.getHeight() - 31);
}
}

//==============================================================================
namespace maquillage
{
DebugOverlayComponent::DebugOverlayComponent (LayoutDebugWindow* w) : window (w) { setName ("debugOverlay"); }

void DebugOverlayComponent::setRootComponent (juce::Component* r)
{
    root = r;
    highlight = {};
    repaint();
}

juce::Component* DebugOverlayComponent::findDeepestAt (juce::Component& c, juce::Point<float> point)
{
    if (! c.isVisible() || point.x < 0.0f || point.y < 0.0f || point.x >= (float) c.getWidth()
        || point.y >= (float) c.getHeight())
        return nullptr;
    for (int i = c.getNumChildComponents(); --i >= 0;)
    {
        auto* child = c.getChildComponent (i);
        // From the parent's coordinates into the child's, through its transform.
        auto inChild = point;
        if (child->isTransformed())
            inChild = inChild.transformedBy (child->getTransform().inverted());
        inChild -= child->getPosition().toFloat();
        if (auto* found = findDeepestAt (*child, inChild))
            return found;
    }
    return &c;
}

juce::Component* DebugOverlayComponent::findUnder (juce::Point<int> overlayPoint) const
{
    if (root == nullptr)
        return nullptr;
    return findDeepestAt (*root, root->getLocalPoint (this, overlayPoint.toFloat()));
}

void DebugOverlayComponent::paint (juce::Graphics& g)
{
    g.setColour (highlightColour);
    g.fillRect (highlight);
}

void DebugOverlayComponent::mouseMove (const juce::MouseEvent& e)
{
    if (root == nullptr)
        return;
    auto* found = findUnder (e.getPosition());
    highlight = found != nullptr ? getLocalArea (found, found->getLocalBounds()) : juce::Rectangle<int>();
    repaint();
}

void DebugOverlayComponent::mouseDown (const juce::MouseEvent& e)
{
    auto* found = findUnder (e.getPosition());
    if (found == nullptr || window == nullptr)
        return;
    if (auto* layoutComponent = dynamic_cast<LayoutComponent*> (found->getParentComponent()))
        window->setPickedComponent (layoutComponent);
}

//==============================================================================
DebugBodyProxyComponent::DebugBodyProxyComponent (LayoutDebugWindow* w) : overlay (w)
{
    setName ("debugBodyProxy");
    addChildComponent (overlay);
}

DebugBodyProxyComponent::~DebugBodyProxyComponent() { clearBody(); }

void DebugBodyProxyComponent::setBody (juce::Component* b)
{
    clearBody();
    body = b;
    if (body == nullptr)
        return;
    addAndMakeVisible (body);
    overlay.setRootComponent (body);
    overlay.toFront (false);
    resized();
}

void DebugBodyProxyComponent::clearBody()
{
    overlay.setRootComponent (nullptr);
    if (body != nullptr)
        removeChildComponent (body);
    body = nullptr;
}

void DebugBodyProxyComponent::setTracking (bool on)
{
    tracking = on;
    overlay.setVisible (on);
    repaint();
}

void DebugBodyProxyComponent::resized()
{
    if (body != nullptr)
        body->setBounds (getLocalBounds());
    overlay.setBounds (getLocalBounds());
}
}
