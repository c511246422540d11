#pragma once

// The node of the layout tree: one per element of a skin's body, holding the
// element's styles, its content component and its child layout components.

#include "maquillage_ComponentAdditionalBehaviour.h"
#include "maquillage_Painters.h"
#include "maquillage_Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace maquillage
{
class LayoutComponentProxy;
class SkinSource;

class LayoutComponent : public juce::Component,
                        public juce::DragAndDropTarget,
                        public juce::FileDragAndDropTarget
{
public:
    /** Mouse listeners of a layout component (the script engine registers one). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void leftMouseUp (LayoutComponent*) {}
        virtual void leftMouseDown (LayoutComponent*) {}
        virtual void rightMouseUp (LayoutComponent*) {}
        virtual void rightMouseDown (LayoutComponent*) {}
        virtual void middleMouseUp (LayoutComponent*) {}
        virtual void middleMouseDown (LayoutComponent*) {}
        virtual void mouseEnter (LayoutComponent*) {}
        virtual void mouseExit (LayoutComponent*) {}
        virtual void mouseDoubleClick (LayoutComponent*) {}
        virtual void mouseDrag (LayoutComponent*) {}
    };

    /** The event scripts and drag strings, by the attribute that sets them. */
    enum Script
    {
        onResized,
        onClick,
        onDblClick,
        onLeftMouseUp,
        onLeftMouseDown,
        onRightMouseUp,
        onRightMouseDown,
        onMouseEnter,
        onMouseExit,
        onMouseDrag,
        onValueChanged,
        onSubmit,
        isInterestedInDrop,
        dragDescription,
        onDropped,
        canDrag,
        numScripts
    };

    /** The control addresses: the input address, then the output addresses. */
    enum Address
    {
        inputAddress,
        clickAddress,
        doubleClickAddress,
        leftMouseUpAddress,
        rightMouseUpAddress,
        leftMouseDownAddress,
        rightMouseDownAddress,
        dragAddress,
        mouseEnterAddress,
        mouseExitAddress,
        valueChangedAddress,
        numAddresses
    };

    LayoutComponent (juce::Component* content, const LayoutComponentDescribedStyle& style, SkinSource* imageProvider,
                     bool ownsChildren);
    ~LayoutComponent() override;

    //==============================================================================
    juce::Component* getContentComponent() const noexcept { return content; }
    ComponentAdditionalBehaviour* getBehaviour() const noexcept;
    /** Puts a content into the slot (null empties it; the old content is only removed). */
    void setContentComponent (juce::Component* newContent);
    /** Empties the slot and hands the content back (for native components moving between slots). */
    juce::Component* takeContentComponent();
    bool ownsItsChildren() const noexcept { return ownsChildren; }

    /** The children: own JUCE children, then those of the scrolling proxy. */
    int getNumChildComponentsThroughProxies() const;
    juce::Component* getChildComponentThroughProxies (int index) const;
    /** The child layout components in child order, through proxies. */
    juce::Array<LayoutComponent*> getChildLayoutComponents() const;
    /** The layout component this one is a child of (through a scrolling proxy), or null. */
    LayoutComponent* getParentLayoutComponent() const;
    /** Adds a child layout component at an index among the child layout components (-1 appends). */
    void addChildLayoutComponent (LayoutComponent* child, int index);
    /** The index of a child among the child layout components, or -1. */
    int indexOfChildLayoutComponent (const LayoutComponent* child) const;

    //==============================================================================
    /** The element's id (the content's name; empty without content). */
    juce::String getId() const;
    const juce::String& getIdentifier() const noexcept { return componentId; }
    void setName (const juce::String& id) override;

    LayoutComponentDescribedStyle& getDescribedStyle() noexcept { return describedStyle; }
    const LayoutComponentDescribedStyle& getDescribedStyle() const noexcept { return describedStyle; }
    void setDescribedStyle (const LayoutComponentDescribedStyle& s) { describedStyle = s; }
    LayoutComponentDisplayedStyle& getDisplayedStyle() noexcept { return displayedStyle; }
    const LayoutComponentDisplayedStyle& getDisplayedStyle() const noexcept { return displayedStyle; }
    SkinSource* getImageProvider() const noexcept { return imageProvider; }
    void setImageProvider (SkinSource* p) noexcept { imageProvider = p; }

    void setFixedSize (bool fixed) noexcept { fixedSize = fixed; }
    bool hasFixedSize() const noexcept { return fixedSize; }

    //==============================================================================
    // Behaviour attributes
    const juce::String& getText() const noexcept { return text; }
    void setTextOnly (const juce::String& t) { text = t; }
    void setText (const juce::String& text);
    void refreshText();
    void setBackgroundColour (const juce::String& colourText);
    void applyStyleToContent (SkinSource* imageProvider);
    void reapplyStyleToContent() { applyStyleToContent (imageProvider); }
    void contentAttributesApplied();
    void contentLayoutDone();
    void setControlValue (const control::ControlValue& value);
    control::ControlValue getControlValue();

    const juce::String& getScript (Script s) const noexcept { return scripts[s]; }
    void setScript (Script s, const juce::String& t) { scripts[s] = t; }
    const juce::String& getAddress (Address a) const noexcept { return addresses[a]; }
    void setAddress (Address a, const juce::String& t) { addresses[a] = t; }
    const juce::String& getCommandId() const noexcept { return commandId; }
    void setCommandId (const juce::String& c) { commandId = c; }
    const juce::String& getDataSourceName() const noexcept { return dataSourceName; }
    void setDataSourceName (const juce::String& d) { dataSourceName = d; }

    /** Adds the content to, or takes it from, the listeners of the data
        source its "dataSource" attribute names, when one of that name is
        registered. */
    void connectDataSource();
    void disconnectDataSource();

    /** Reads commandId, the control-address, event and dataSource attributes. */
    void applyBehaviourAttributes (const juce::XmlElement& element);
    /** Clears commandId and every address or script whose attribute the element carries. */
    void removeBehaviourAttributes (const juce::XmlElement& element);

    const juce::String& getSwitchId() const noexcept { return switchId; }
    const juce::String& getSwitchCaseId() const noexcept { return switchCaseId; }
    void setSwitch (const juce::String& sw, const juce::String& caseId)
    {
        switchId = sw;
        switchCaseId = caseId;
    }

    //==============================================================================
    void setInterceptsMouseClicksWithContent (bool allow);
    void applyCursor();
    void applyEffect();
    void ensureBackgroundPainter();
    bool hasBackgroundPainter() const noexcept { return backgroundPainter != nullptr; }
    BackgroundPainter* getBackgroundPainter() const noexcept { return backgroundPainter.get(); }
    void setDropHighlightStyle (const LayoutComponentDescribedStyle& style, SkinSource* imageProvider);
    void addListener (Listener* l);
    void removeListener (Listener* l) { listeners.remove (l); }
    juce::Viewport* getViewport() const noexcept { return viewport.get(); }
    LayoutComponentProxy* getScrollingProxy() const noexcept { return proxy; }
    juce::GlowEffect* getGlowEffect() const noexcept { return glow.get(); }
    juce::DropShadowEffect* getShadowEffect() const noexcept { return shadow.get(); }
    bool isDragOver() const noexcept { return dragOver; }
    /** Where the last drag of the mouse was, relative to this component. */
    juce::Point<float> getLastMousePosition() const noexcept { return lastMousePosition; }

    //==============================================================================
    /** Desktop modes: 0 in the layout, 1 a desktop window, 2 to 4 full screen. */
    void setOnDesktop (int mode, bool force);
    int getPreviousDesktopMode() const noexcept { return previousDesktopMode; }
    const juce::String& getWindowedBounds() const noexcept { return windowedBounds; }
    /** The window state as the text of an XML document. */
    juce::String saveDesktopState();
    void restoreDesktopState (const juce::XmlElement& element);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void userTriedToCloseWindow() override;
    void childrenChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void childBoundsChanged (juce::Component*) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    /** Whether a drag over this component is refused (no refusal without scripts). */
    virtual bool isDragRefused (const SourceDetails&);

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;

protected:
    /** For proxies: a layout component without content that owns its children. */
    struct ProxyTag {};
    LayoutComponent (ProxyTag, const LayoutComponentDescribedStyle& style);

private:
    template <typename Call>
    void callListeners (Call&& call);
    void layoutContent();

    bool dragOver = false;
    juce::Point<float> lastMousePosition;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<juce::GlowEffect> glow;
    std::unique_ptr<juce::DropShadowEffect> shadow;
    bool fixedSize = false;
    LayoutComponentDescribedStyle describedStyle;
    SkinSource* imageProvider = nullptr;
    LayoutComponentDisplayedStyle displayedStyle;
    juce::String windowedBounds;
    juce::String text;
    juce::String dataSourceName;
    juce::String scripts[numScripts];
    juce::String addresses[numAddresses];
    juce::String commandId;
    juce::String switchId, switchCaseId;
    juce::String componentId;
    std::unique_ptr<juce::Viewport> viewport;
    LayoutComponentProxy* proxy = nullptr;
    juce::Component* content = nullptr;
    bool ownsChildren = true;
    std::unique_ptr<BackgroundPainter> backgroundPainter;
    LayoutComponentDescribedStyle dropHighlightStyle;
    int previousDesktopMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutComponent)
};

/** Holds the children of a scrolling layout component inside its viewport. */
class LayoutComponentProxy : public LayoutComponent
{
public:
    LayoutComponentProxy (LayoutComponent& owner, const LayoutComponentDescribedStyle& style);
    ~LayoutComponentProxy() override;

    LayoutComponent& getOwner() const noexcept { return owner; }

    void childBoundsChanged (juce::Component*) override;
    void parentSizeChanged() override;

private:
    juce::Rectangle<int> getChildrenUnion (bool reduceWidth, bool reduceHeight) const;

    LayoutComponent& owner;
};

/** The body's layout component: a drag-and-drop container for drags started in the layout. */
class LayoutComponentThatIsDragAndDropContainer : public LayoutComponent,
                                                  public juce::DragAndDropContainer
{
public:
    using LayoutComponent::LayoutComponent;
};
}
