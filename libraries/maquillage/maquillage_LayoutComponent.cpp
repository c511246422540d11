#include "maquillage_LayoutComponent.h"

#include "maquillage_DataSource.h"
#include "maquillage_GuiActionManager.h"
#include "maquillage_XmlReader.h"

namespace maquillage
{
namespace
{
struct AttributeTarget
{
    const char* attribute;
    int first;
    int second; // -1 when the attribute sets one field
};

const AttributeTarget addressAttributes[] = {
    { "controlAddress", LayoutComponent::inputAddress, LayoutComponent::clickAddress },
    { "controlAddressIn", LayoutComponent::inputAddress, -1 },
    { "onClickControlAddressOut", LayoutComponent::clickAddress, -1 },
    { "onDblClickControlAddressOut", LayoutComponent::doubleClickAddress, -1 },
    { "onMouseUpControlAddressOut", LayoutComponent::leftMouseUpAddress, LayoutComponent::rightMouseUpAddress },
    { "onMouseDownControlAddressOut", LayoutComponent::leftMouseDownAddress, LayoutComponent::rightMouseDownAddress },
    { "onLeftMouseUpControlAddressOut", LayoutComponent::leftMouseUpAddress, -1 },
    { "onRightMouseUpControlAddressOut", LayoutComponent::rightMouseUpAddress, -1 },
    { "onLeftMouseDownControlAddressOut", LayoutComponent::leftMouseDownAddress, -1 },
    { "onRightMouseDownControlAddressOut", LayoutComponent::rightMouseDownAddress, -1 },
    { "onMouseDragControlAddressOut", LayoutComponent::dragAddress, -1 },
    { "onMouseEnterControlAddressOut", LayoutComponent::mouseEnterAddress, -1 },
    { "onMouseExitControlAddressOut", LayoutComponent::mouseExitAddress, -1 },
    { "onValueChangedControlAddressOut", LayoutComponent::valueChangedAddress, -1 },
};

struct ScriptTarget
{
    const char* attribute;
    int first;
    int second;
    bool onlyWhenNotEmpty;
};

const ScriptTarget scriptAttributes[] = {
    { "onResized", LayoutComponent::onResized, -1, false },
    { "onClick", LayoutComponent::onClick, -1, false },
    { "onDblClick", LayoutComponent::onDblClick, -1, false },
    { "onMouseUp", LayoutComponent::onLeftMouseUp, LayoutComponent::onRightMouseUp, true },
    { "onMouseDown", LayoutComponent::onLeftMouseDown, LayoutComponent::onRightMouseDown, true },
    { "onLeftMouseUp", LayoutComponent::onLeftMouseUp, -1, true },
    { "onLeftMouseDown", LayoutComponent::onLeftMouseDown, -1, true },
    { "onRightMouseUp", LayoutComponent::onRightMouseUp, -1, true },
    { "onRightMouseDown", LayoutComponent::onRightMouseDown, -1, true },
    { "onMouseEnter", LayoutComponent::onMouseEnter, -1, false },
    { "onMouseExit", LayoutComponent::onMouseExit, -1, false },
    { "onMouseDrag", LayoutComponent::onMouseDrag, -1, false },
    { "onValueChanged", LayoutComponent::onValueChanged, -1, false },
    { "onSubmit", LayoutComponent::onSubmit, -1, false },
    { "isInterestedInDrop", LayoutComponent::isInterestedInDrop, -1, false },
    { "dragDescription", LayoutComponent::dragDescription, -1, false },
    { "onDropped", LayoutComponent::onDropped, -1, false },
    { "canDrag", LayoutComponent::canDrag, -1, false },
};

}

//==============================================================================
LayoutComponent::LayoutComponent (juce::Component* newContent, const LayoutComponentDescribedStyle& style,
                                  SkinSource* provider, bool owns)
    : describedStyle (style),
      imageProvider (provider),
      ownsChildren (owns)
{
    setInterceptsMouseClicks (false, true);

    if (describedStyle.isOnDesktop.get() > 0)
        setOpaque (true);

    setContentComponent (newContent);

    if (describedStyle.overflow.isSet() && describedStyle.overflow.get())
    {
        viewport = std::make_unique<juce::Viewport>();
        LayoutComponentDescribedStyle proxyStyle;
        proxyStyle.width.assign (StyleLength::percent (100));
        proxyStyle.height.assign (StyleLength::percent (100));
        proxyStyle.mergeFrom (describedStyle);
        proxy = new LayoutComponentProxy (*this, proxyStyle);
        proxy->Component::setName ("proxy");
        viewport->setViewedComponent (proxy, true);
        addAndMakeVisible (viewport.get());
    }
}

LayoutComponent::LayoutComponent (ProxyTag, const LayoutComponentDescribedStyle& style)
    : describedStyle (style)
{
    setInterceptsMouseClicks (false, true);
}

LayoutComponent::~LayoutComponent()
{
    disconnectDataSource();
    if (content != nullptr)
        content->removeMouseListener (this);
    listeners.clear();
    glow.reset();
    shadow.reset();
    backgroundPainter.reset();

    if (ownsChildren)
    {
        if (viewport != nullptr)
        {
            removeChildComponent (viewport.get());
            viewport.reset();
        }
        deleteAllChildren();
        return;
    }

    // The content is a native component of another subsystem: remove it, never delete it.
    for (int i = getNumChildComponentsThroughProxies(); --i >= 0;)
    {
        auto* child = getChildComponentThroughProxies (i);
        if (child == nullptr || child == viewport.get())
            continue;
        child->removeMouseListener (this);
        if (auto* parent = child->getParentComponent())
            parent->removeChildComponent (child);
        if (dynamic_cast<LayoutComponent*> (child) != nullptr)
            delete child;
    }
    content = nullptr;
    viewport.reset();
}

//==============================================================================
ComponentAdditionalBehaviour* LayoutComponent::getBehaviour() const noexcept
{
    return dynamic_cast<ComponentAdditionalBehaviour*> (content);
}

void LayoutComponent::setContentComponent (juce::Component* newContent)
{
    content = newContent;
    if (content == nullptr)
        return;

    addAndMakeVisible (content, 0);
    content->setBounds (getLocalBounds());
    content->addMouseListener (this, false);
    applyEffect();
    applyCursor();
}

juce::Component* LayoutComponent::takeContentComponent()
{
    auto* old = content;
    if (old != nullptr)
    {
        old->removeMouseListener (this);
        old->setComponentEffect (nullptr);
        removeChildComponent (old);
    }
    content = nullptr;
    return old;
}

int LayoutComponent::getNumChildComponentsThroughProxies() const
{
    int count = getNumChildComponents();
    if (proxy != nullptr)
        count += proxy->getNumChildComponentsThroughProxies();
    return count;
}

juce::Component* LayoutComponent::getChildComponentThroughProxies (int index) const
{
    if (index < 0)
        return nullptr;
    if (index < getNumChildComponents())
        return getChildComponent (index);
    index -= getNumChildComponents();
    if (proxy != nullptr)
        return proxy->getChildComponentThroughProxies (index);
    return nullptr;
}

juce::Array<LayoutComponent*> LayoutComponent::getChildLayoutComponents() const
{
    juce::Array<LayoutComponent*> children;
    for (auto* child : getChildren())
        if (auto* layout = dynamic_cast<LayoutComponent*> (child))
            children.add (layout);
    if (proxy != nullptr)
        children.addArray (proxy->getChildLayoutComponents());
    return children;
}

LayoutComponent* LayoutComponent::getParentLayoutComponent() const
{
    auto* parent = getParentComponent();
    if (auto* p = dynamic_cast<LayoutComponentProxy*> (parent))
        return &p->getOwner();
    return dynamic_cast<LayoutComponent*> (parent);
}

int LayoutComponent::indexOfChildLayoutComponent (const LayoutComponent* child) const
{
    return getChildLayoutComponents().indexOf (const_cast<LayoutComponent*> (child));
}

void LayoutComponent::addChildLayoutComponent (LayoutComponent* child, int index)
{
    juce::Component* container = proxy != nullptr ? static_cast<juce::Component*> (proxy) : this;
    const auto siblings = getChildLayoutComponents();
    int zOrder = -1;
    if (index >= 0 && index < siblings.size())
    {
        auto* before = siblings[index];
        if (before->getParentComponent() == container)
            zOrder = container->getIndexOfChildComponent (before);
    }
    container->addAndMakeVisible (child, zOrder);
}

//==============================================================================
juce::String LayoutComponent::getId() const
{
    return content != nullptr ? content->getName() : juce::String();
}

void LayoutComponent::setName (const juce::String& id)
{
    componentId = id;
    setComponentID (id);
    Component::setName ("[" + id + "]");
    if (content != nullptr)
        content->setName (id);
}

//==============================================================================
void LayoutComponent::setText (const juce::String& newText)
{
    text = newText;
    if (auto* b = getBehaviour())
        b->setText (text);
}

void LayoutComponent::refreshText()
{
    if (auto* b = getBehaviour())
        b->setText (text);
}

void LayoutComponent::setBackgroundColour (const juce::String& colourText)
{
    if (auto* b = getBehaviour())
    {
        b->setBackgroundColour (colourText);
        describedStyle.setProperty ("background-color", colourText);
    }
}

void LayoutComponent::applyStyleToContent (SkinSource* provider)
{
    auto* b = getBehaviour();
    if (b == nullptr)
        return;

    b->applyStyle (describedStyle, provider, true);
    if (describedStyle.forceOpaque.isSet())
    {
        content->setOpaque (describedStyle.forceOpaque.get());
        setOpaque (describedStyle.forceOpaque.get());
    }
    else
    {
        setOpaque (content->isOpaque());
    }
}

void LayoutComponent::contentAttributesApplied()
{
    if (auto* b = getBehaviour())
        b->attributesApplied();
}

void LayoutComponent::contentLayoutDone()
{
    if (auto* b = getBehaviour())
        b->layoutDone();
}

void LayoutComponent::setControlValue (const control::ControlValue& value)
{
    if (auto* b = getBehaviour())
        b->setControlValue (value);
}

control::ControlValue LayoutComponent::getControlValue()
{
    if (auto* b = getBehaviour())
        return b->getControlValue();
    return {};
}

void LayoutComponent::applyBehaviourAttributes (const juce::XmlElement& element)
{
    if (auto* value = detail::findAttribute (element, "commandId"))
        commandId = *value;

    for (const auto& target : addressAttributes)
        if (auto* value = detail::findAttribute (element, target.attribute))
        {
            addresses[target.first] = *value;
            if (target.second >= 0)
                addresses[target.second] = *value;
        }

    for (const auto& target : scriptAttributes)
        if (auto* value = detail::findAttribute (element, target.attribute))
        {
            if (target.onlyWhenNotEmpty && value->isEmpty())
                continue;
            scripts[target.first] = *value;
            if (target.second >= 0)
                scripts[target.second] = *value;
        }

    if (auto* value = detail::findAttribute (element, "dataSource"))
    {
        disconnectDataSource();
        dataSourceName = *value;
        connectDataSource();
    }
}

void LayoutComponent::connectDataSource()
{
    auto* behaviour = getBehaviour();
    auto* registry = DataSourceRegistry::getInstance();
    if (behaviour == nullptr || registry == nullptr || dataSourceName.isEmpty())
        return;
    auto* source = registry->findDataSource (dataSourceName);
    if (source == nullptr || behaviour->listenedSource == source)
        return;

    if (behaviour->listenedSource != nullptr)
        behaviour->listenedSource->removeListener (behaviour);
    source->addListener (behaviour);
    // The content shows what the source holds from the start, not only
    // after its next change.
    behaviour->dataSourceChanged (source);
}

void LayoutComponent::disconnectDataSource()
{
    auto* behaviour = getBehaviour();
    auto* registry = DataSourceRegistry::getInstance();
    if (behaviour == nullptr || registry == nullptr || dataSourceName.isEmpty())
        return;
    if (auto* source = registry->findDataSource (dataSourceName))
        source->removeListener (behaviour);
}

void LayoutComponent::removeBehaviourAttributes (const juce::XmlElement& element)
{
    if (detail::hasAttribute (element, "commandId"))
        commandId.clear();

    for (const auto& target : addressAttributes)
        if (detail::hasAttribute (element, target.attribute))
        {
            addresses[target.first].clear();
            if (target.second >= 0)
                addresses[target.second].clear();
        }

    for (const auto& target : scriptAttributes)
        if (auto* value = detail::findAttribute (element, target.attribute))
        {
            if (target.onlyWhenNotEmpty && value->isEmpty())
                continue;
            scripts[target.first].clear();
            if (target.second >= 0)
                scripts[target.second].clear();
        }
}

//==============================================================================
void LayoutComponent::setInterceptsMouseClicksWithContent (bool allow)
{
    setInterceptsMouseClicks (allow, true);
    if (content != nullptr)
        content->setInterceptsMouseClicks (allow, true);
}

void LayoutComponent::applyCursor()
{
    if (! describedStyle.cursor.isSet())
        return;
    // The keywords count from NoCursor; the framework's types start with ParentCursor.
    const juce::MouseCursor mouseCursor ((juce::MouseCursor::StandardCursorType) (describedStyle.cursor.get() + 1));
    setMouseCursor (mouseCursor);
    if (content != nullptr)
        content->setMouseCursor (mouseCursor);
}

void LayoutComponent::applyEffect()
{
    if (! describedStyle.effect.isSet())
    {
        if (content != nullptr)
            content->setComponentEffect (nullptr);
        glow.reset();
        shadow.reset();
        return;
    }

    const auto& tokens = describedStyle.effect.get();
    const auto token = [&tokens] (int i) { return i < tokens.size() ? tokens[i] : juce::String(); };
    const auto kind = token (0).toLowerCase();

    juce::ImageEffectFilter* chosen = nullptr;
    if (kind == "glow")
    {
        if (content != nullptr)
            content->setComponentEffect (nullptr);
        shadow.reset();
        if (glow == nullptr)
            glow = std::make_unique<juce::GlowEffect>();
        glow->setGlowProperties (token (1).getFloatValue(), juce::Colour ((juce::uint32) token (2).getHexValue32()));
        chosen = glow.get();
    }
    else if (kind == "shadow")
    {
        if (content != nullptr)
            content->setComponentEffect (nullptr);
        glow.reset();
        if (shadow == nullptr)
            shadow = std::make_unique<juce::DropShadowEffect>();
        shadow->setShadowProperties (juce::DropShadow (juce::Colours::black.withAlpha (token (2).getFloatValue()),
                                                       juce::roundToInt (token (1).getFloatValue()),
                                                       { token (3).getIntValue(), token (4).getIntValue() }));
        chosen = shadow.get();
    }
    else
    {
        return;
    }

    if (content != nullptr)
        content->setComponentEffect (chosen);
}

void LayoutComponent::ensureBackgroundPainter()
{
    if (backgroundPainter == nullptr)
    {
        backgroundPainter = std::make_unique<BackgroundPainter>();
        backgroundPainter->setSize (getWidth(), getHeight());
    }
}

void LayoutComponent::setDropHighlightStyle (const LayoutComponentDescribedStyle& style, SkinSource* provider)
{
    dropHighlightStyle = style;
    ensureBackgroundPainter();
    backgroundPainter->setStyle (style, provider);
}

void LayoutComponent::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.add (l);
}

template <typename Call>
void LayoutComponent::callListeners (Call&& call)
{
    juce::Component::SafePointer<LayoutComponent> self (this);
    listeners.callChecked (juce::Component::BailOutChecker (this), [this, &call] (Listener& l) { call (l, this); });
    juce::ignoreUnused (self);
}

void LayoutComponent::mouseEnter (const juce::MouseEvent&)
{
    callListeners ([] (Listener& l, LayoutComponent* c) { l.mouseEnter (c); });
}

void LayoutComponent::mouseExit (const juce::MouseEvent&)
{
    callListeners ([] (Listener& l, LayoutComponent* c) { l.mouseExit (c); });
}

void LayoutComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        callListeners ([] (Listener& l, LayoutComponent* c) { l.rightMouseDown (c); });
    else if (e.mods.isLeftButtonDown())
        callListeners ([] (Listener& l, LayoutComponent* c) { l.leftMouseDown (c); });
    else if (e.mods.isMiddleButtonDown())
        callListeners ([] (Listener& l, LayoutComponent* c) { l.middleMouseDown (c); });
}

void LayoutComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        callListeners ([] (Listener& l, LayoutComponent* c) { l.rightMouseUp (c); });
    else if (e.mods.isLeftButtonDown())
        callListeners ([] (Listener& l, LayoutComponent* c) { l.leftMouseUp (c); });
    else if (e.mods.isMiddleButtonDown())
        callListeners ([] (Listener& l, LayoutComponent* c) { l.middleMouseUp (c); });
}

void LayoutComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    callListeners ([] (Listener& l, LayoutComponent* c) { l.mouseDoubleClick (c); });
}

void LayoutComponent::mouseDrag (const juce::MouseEvent& e)
{
    lastMousePosition = e.getEventRelativeTo (this).position;
    const auto& description = scripts[dragDescription];
    if (description.isNotEmpty())
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
            if (! container->isDragAndDropActive())
                container->startDragging (description, content != nullptr ? content : this, juce::ScaledImage(),
                                          false);

    callListeners ([] (Listener& l, LayoutComponent* c) { l.mouseDrag (c); });
}

void LayoutComponent::userTriedToCloseWindow()
{
    setVisible (false);
    describedStyle.visible.assign (false);
    displayedStyle.visible = false;
}

void LayoutComponent::childrenChanged()
{
    if (viewport != nullptr && proxy != nullptr)
    {
        auto proxyStyle = describedStyle;
        proxy->setDescribedStyle (proxyStyle);
        while (getNumChildComponents() > 2)
        {
            auto* last = getChildComponent (getNumChildComponents() - 1);
            if (last == viewport.get())
                last = getChildComponent (getNumChildComponents() - 2);
            if (last == content || last == viewport.get())
                break;
            removeChildComponent (last);
            proxy->addAndMakeVisible (last);
        }
    }
}

void LayoutComponent::paint (juce::Graphics& g)
{
    // An opaque component (a desktop window, or one forced opaque) must cover
    // its whole area: the window background shows where the content does not.
    if (isOpaque())
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void LayoutComponent::paintOverChildren (juce::Graphics& g)
{
    if (dragOver && backgroundPainter != nullptr)
        backgroundPainter->paint (g);
}

void LayoutComponent::layoutContent()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
    if (viewport != nullptr)
        viewport->setBounds (getLocalBounds());
}

void LayoutComponent::resized()
{
    layoutContent();
    if (backgroundPainter != nullptr)
        backgroundPainter->setSize (getWidth(), getHeight());
}

void LayoutComponent::moved()
{
    layoutContent();
}

void LayoutComponent::childBoundsChanged (juce::Component*)
{
    if (proxy != nullptr)
        proxy->childBoundsChanged (nullptr);
}

//==============================================================================
namespace
{
GuiActionManager* scriptEngine()
{
    return GuiActionManager::getInstanceWithoutCreating();
}

juce::String joinedPaths (const juce::StringArray& files)
{
    return files.joinIntoString ("\n");
}
}

bool LayoutComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // Interest is asked of the component's "isInterestedInDrop" script; without
    // a script engine nothing is accepted.
    auto* engine = scriptEngine();
    return engine != nullptr && engine->isInterestedInDrop (*this, details.description.toString());
}

bool LayoutComponent::isDragRefused (const SourceDetails& details)
{
    auto* engine = scriptEngine();
    return engine != nullptr && engine->isDragRefused (*this, details.description.toString());
}

void LayoutComponent::itemDragEnter (const SourceDetails& details)
{
    const bool refused = isDragRefused (details);
    dragOver = ! refused;
    repaint();
}

void LayoutComponent::itemDragExit (const SourceDetails&)
{
    if (dragOver)
    {
        dragOver = false;
        repaint();
    }
}

void LayoutComponent::itemDropped (const SourceDetails& details)
{
    itemDragExit (details);
    if (auto* engine = scriptEngine())
        engine->dropped (*this, details.description.toString());
}

bool LayoutComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto* engine = scriptEngine();
    return engine != nullptr && engine->isInterestedInDrop (*this, joinedPaths (files));
}

void LayoutComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void LayoutComponent::fileDragExit (const juce::StringArray&)
{
    if (dragOver)
    {
        dragOver = false;
        repaint();
    }
}

void LayoutComponent::filesDropped (const juce::StringArray& files, int, int)
{
    fileDragExit (files);
    if (auto* engine = scriptEngine())
        engine->dropped (*this, joinedPaths (files));
}

//==============================================================================
void LayoutComponent::setOnDesktop (int mode, bool force)
{
    const int current = describedStyle.isOnDesktop.get();
    if (mode == current && ! force)
        return;

    previousDesktopMode = current;
    describedStyle.isOnDesktop.assign (mode);
    displayedStyle.desktopState = mode;

    if (mode > 0)
    {
        if (! isOnDesktop())
            addToDesktop (describedStyle.desktopFlags.isSet() ? describedStyle.desktopFlags.get() : defaultDesktopFlags);
    }
    else if (isOnDesktop())
    {
        removeFromDesktop();
    }

    if (mode == 0 || mode == 1)
    {
        if (auto* peer = getPeer())
        {
            const auto numbers = juce::StringArray::fromTokens (windowedBounds, " ", {});
            if (numbers.size() == 4)
                peer->setBounds ({ numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(),
                                   numbers[3].getIntValue() },
                                 false);
            setAlwaysOnTop (false);
        }
        return;
    }

    if (! isVisible())
        setVisible (true);

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    juce::Point<int> target;
    if (mode == 2)
    {
        target = getScreenBounds().getCentre();
    }
    else
    {
        juce::Point<int> focusCentre;
        if (auto* focused = juce::TopLevelWindow::getActiveTopLevelWindow())
            focusCentre = focused->getScreenBounds().getCentre();
        bool found = false;
        for (const auto& display : displays.displays)
            if (! display.totalArea.contains (focusCentre))
            {
                target = display.totalArea.getCentre();
                found = true;
                break;
            }
        if (! found)
        {
            if (mode == 3)
            {
                setOnDesktop (previousDesktopMode, false);
                return;
            }
            target = focusCentre;
        }
    }

    if (auto* peer = getPeer())
    {
        const auto b = peer->getBounds();
        windowedBounds = juce::String (b.getX()) + " " + juce::String (b.getY()) + " " + juce::String (b.getWidth()) + " "
                         + juce::String (b.getHeight());
    }
    if (auto* display = displays.getDisplayForPoint (target))
        setBounds (display->totalArea);
    if (auto* peer = getPeer())
        peer->toFront (false);
    toFront (true);
    setAlwaysOnTop (true);
}

juce::String LayoutComponent::saveDesktopState()
{
    const int mode = describedStyle.isOnDesktop.get();
    if (mode >= 2)
    {
        const auto numbers = juce::StringArray::fromTokens (windowedBounds, " ", {});
        if (numbers.size() == 4)
        {
            displayedStyle.x.assign (numbers[0].getIntValue());
            displayedStyle.y.assign (numbers[1].getIntValue());
            displayedStyle.width.assign (numbers[2].getIntValue());
            displayedStyle.height.assign (numbers[3].getIntValue());
        }
    }
    else if (mode == 1)
    {
        if (auto* peer = getPeer())
        {
            const auto b = peer->getBounds();
            displayedStyle.x.assign (b.getX());
            displayedStyle.y.assign (b.getY());
            displayedStyle.width.assign (b.getWidth());
            displayedStyle.height.assign (b.getHeight());
        }
    }

    juce::XmlElement element (componentId.isNotEmpty() && juce::XmlElement::isValidXmlName (componentId)
                                  ? componentId
                                  : juce::String ("component"));
    if (displayedStyle.width.get() > 0 && displayedStyle.height.get() > 0)
    {
        element.setAttribute ("displayedStyle.xPosition", displayedStyle.x.get());
        element.setAttribute ("displayedStyle.yPosition", displayedStyle.y.get());
        element.setAttribute ("displayedStyle.height", displayedStyle.height.get());
        element.setAttribute ("displayedStyle.width", displayedStyle.width.get());
        element.setAttribute ("describedStyle.isOnDesktop", describedStyle.isOnDesktop.get());
        element.setAttribute ("describedStyle.desktopFlags", describedStyle.desktopFlags.get());
    }

    return element.toString (detail::storedDocumentFormat());
}

void LayoutComponent::restoreDesktopState (const juce::XmlElement& element)
{
    const int x = element.getIntAttribute ("displayedStyle.xPosition");
    const int y = element.getIntAttribute ("displayedStyle.yPosition");
    const int h = element.getIntAttribute ("displayedStyle.height");
    const int w = element.getIntAttribute ("displayedStyle.width");
    const int mode = element.getIntAttribute ("describedStyle.isOnDesktop");
    const int desktopFlags = element.getIntAttribute ("describedStyle.desktopFlags");

    if (w <= 0 || h <= 0)
        return;
    if (mode == 4 && juce::Desktop::getInstance().getDisplays().displays.size() <= 1)
        return;

    describedStyle.x.assign (StyleLength::pixels (x));
    describedStyle.y.assign (StyleLength::pixels (y));
    describedStyle.height.assign (StyleLength::pixels (h));
    describedStyle.width.assign (StyleLength::pixels (w));
    windowedBounds = juce::String (x) + " " + juce::String (y) + " " + juce::String (w) + " " + juce::String (h);
    describedStyle.isOnDesktop.assign (mode);
    describedStyle.desktopFlags.assign (desktopFlags);
}

//==============================================================================
LayoutComponentProxy::LayoutComponentProxy (LayoutComponent& o, const LayoutComponentDescribedStyle& style)
    : LayoutComponent (ProxyTag {}, style),
      owner (o)
{
}

LayoutComponentProxy::~LayoutComponentProxy()
{
    deleteAllChildren();
}

juce::Rectangle<int> LayoutComponentProxy::getChildrenUnion (bool reduceWidth, bool reduceHeight) const
{
    const int bar = owner.getViewport() != nullptr ? owner.getViewport()->getScrollBarThickness() : 0;
    juce::Rectangle<int> area;
    for (auto* child : getChildLayoutComponents())
    {
        const auto& d = child->getDisplayedStyle();
        int w = d.width.get(), h = d.height.get();
        const auto& s = child->getDescribedStyle();
        if (reduceWidth && s.width.get().relative && s.width.get().value == 100)
            w = juce::jmax (0, w - bar);
        if (reduceHeight && s.height.get().relative && s.height.get().value == 100)
            h = juce::jmax (0, h - bar);
        const juce::Rectangle<int> r (d.x.get(), d.y.get(), w, h);
        if (! r.isEmpty())
            area = area.isEmpty() ? r : area.getUnion (r);
    }
    return area;
}

void LayoutComponentProxy::childBoundsChanged (juce::Component*)
{
    auto* view = owner.getViewport();
    if (view == nullptr)
        return;

    auto area = getChildrenUnion (false, false);
    const bool needsVertical = view->getMaximumVisibleHeight() < area.getHeight();
    if (view->getMaximumVisibleWidth() < area.getWidth() || needsVertical)
        area = getChildrenUnion (needsVertical, false);
    area = area.getUnion (view->getViewArea().withZeroOrigin());
    setBounds (area);
}

void LayoutComponentProxy::parentSizeChanged()
{
    if (auto* view = owner.getViewport())
        setBounds (0, 0, juce::jmax (getWidth(), view->getMaximumVisibleWidth()),
                   juce::jmax (getHeight(), view->getMaximumVisibleHeight()));
}
}
