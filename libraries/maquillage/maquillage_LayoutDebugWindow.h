#pragma once

// The window of skin designers: it lists the documents and style sources of
// the skin loaded by a layout manager, shows the text of the one clicked with
// syntax colours, switches style sources on and off and runs the manager's
// reload commands. It is built by a layout manager of its own from the
// engine's built-in layout.

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "maquillage_LayoutComponentPropertyPanel.h"

#include <memory>

namespace maquillage
{
class LayoutComponent;
class LayoutManager;
class LayoutDebugWindow;

/** The translucent layer over the body that shows the component under the
    mouse and, on a press, hands its layout component to the debug window. */
class DebugOverlayComponent : public juce::Component
{
public:
    explicit DebugOverlayComponent (LayoutDebugWindow* window);

    void setRootComponent (juce::Component* root);
    const juce::Rectangle<int>& getHighlight() const noexcept { return highlight; }

    /** The deepest visible component of root under a point of root's own
        coordinates, the front-most child first, through the children's
        transforms; null when the point is outside root. */
    static juce::Component* findDeepestAt (juce::Component& root, juce::Point<float> point);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::Component* findUnder (juce::Point<int> overlayPoint) const;

    juce::Colour highlightColour { juce::Colours::lime.withAlpha (0.5f) };
    juce::Rectangle<int> highlight;
    juce::Component::SafePointer<juce::Component> root;
    LayoutDebugWindow* window = nullptr;
};

/** Holds the main window's body beside the debug window, with the overlay
    above it while debug tracking is on. */
class DebugBodyProxyComponent : public juce::Component
{
public:
    explicit DebugBodyProxyComponent (LayoutDebugWindow* window);
    ~DebugBodyProxyComponent() override;

    void setBody (juce::Component* body);
    /** Lets go of the body (it is about to be deleted). */
    void clearBody();
    juce::Component* getBody() const noexcept { return body; }
    void setTracking (bool on);
    bool isTracking() const noexcept { return tracking; }
    DebugOverlayComponent& getOverlay() noexcept { return overlay; }

    void resized() override;

private:
    bool tracking = false;
    juce::Component::SafePointer<juce::Component> body;
    DebugOverlayComponent overlay;
};

/** One row of the debug window's lists: a document or style source key with
    its toggle. */
class StyleSourceOptionComponent : public juce::Component, public juce::Button::Listener
{
public:
    class StyleSourceListener
    {
    public:
        virtual ~StyleSourceListener() = default;
        virtual void sourceEnableToggled (int row) = 0;
        virtual void sourceClicked (const juce::String& key) = 0;
    };

    StyleSourceOptionComponent (const juce::String& key, int row, bool enabled, bool togglesSource);
    ~StyleSourceOptionComponent() override;

    /** Shows another entry in this row (a list reuses its row components). */
    void setEntry (const juce::String& key, int row, bool enabled);

    void addStyleSourceListener (StyleSourceListener* l) { listeners.add (l); }
    void removeStyleSourceListener (StyleSourceListener* l) { listeners.remove (l); }

    const juce::String& getKey() const noexcept { return key; }
    const juce::String& getTitle() const noexcept { return title; }
    int getRow() const noexcept { return row; }
    juce::ToggleButton& getToggle() noexcept { return enable; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int rowHeight = 20;

private:
    juce::String key, title;
    int row = 0;
    // Only style rows switch something: a document cannot be left out.
    bool togglesSource = true;
    juce::ToggleButton enable;
    juce::ListenerList<StyleSourceListener> listeners;
};

/** The rows of one of the debug window's lists; empty until the first load. */
class DebugListModel : public juce::ListBoxModel
{
public:
    DebugListModel (LayoutManager& m, LayoutDebugWindow& w) : manager (m), window (w) {}

    void setReady (bool r) noexcept { ready = r; }
    bool isReady() const noexcept { return ready; }

    int getNumRows() override { return ready ? getKeys().size() : 0; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

protected:
    virtual juce::StringArray getKeys() const = 0;
    virtual bool isEnabled (const juce::String& key) const = 0;
    virtual bool togglesSources() const = 0;

    LayoutManager& manager;
    LayoutDebugWindow& window;

private:
    bool ready = false;
};

/** The layout documents the manager loaded, the main document first. */
class StructureModel final : public DebugListModel
{
public:
    using DebugListModel::DebugListModel;

private:
    juce::StringArray getKeys() const override;
    bool isEnabled (const juce::String&) const override { return true; }
    bool togglesSources() const override { return false; }
};

/** The style sources the manager met, each with its enabled flag. */
class StyleModel final : public DebugListModel
{
public:
    using DebugListModel::DebugListModel;

private:
    juce::StringArray getKeys() const override;
    bool isEnabled (const juce::String& key) const override;
    bool togglesSources() const override { return true; }
};

/** Splits a skin document as the framework's C++ tokeniser does, with the
    colours of the debug window. */
class XmlCodeTokeniser final : public juce::CodeTokeniser
{
public:
    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

class LayoutDebugWindow : public StyleSourceOptionComponent::StyleSourceListener,
                          public juce::Button::Listener,
                          public juce::ComponentListener
{
public:
    /** commands: the main window's command manager; without one the
        commands go to the manager itself. */
    LayoutDebugWindow (LayoutManager& mainManager, juce::ApplicationCommandManager* commands);
    ~LayoutDebugWindow() override;

    /** The manager loaded a layout: the lists show it. */
    void refreshAfterLoad();

    void sourceEnableToggled (int row) override;
    void sourceClicked (const juce::String& key) override;
    void buttonClicked (juce::Button* button) override;
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;

    void setCommandManager (juce::ApplicationCommandManager* c) noexcept { commands = c; }

    /** The layout component picked over the body: the property panel shows it. */
    void setPickedComponent (LayoutComponent* c) { propertyPanel.setComponent (c); }
    LayoutComponent* getPickedComponent() const noexcept { return propertyPanel.getComponent(); }
    LayoutComponentPropertyPanel& getPropertyPanel() noexcept { return propertyPanel; }

    /** The window it lives in (made by its own layout manager). */
    juce::Component* getWindow() const;
    LayoutManager& getOwnLayoutManager() const noexcept { return *layout; }
    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    juce::ListBox& getStructureList() noexcept { return structureList; }
    juce::ListBox& getStyleList() noexcept { return styleList; }
    juce::ToggleButton& getDebugModeToggle() noexcept { return debugMode; }
    juce::TextButton& getReloadLayoutAndStyleButton() noexcept { return reloadLayoutAndStyleButton; }
    juce::TextButton& getReloadLayoutButton() noexcept { return reloadLayoutButton; }
    juce::TextButton& getReloadStyleButton() noexcept { return reloadStyleButton; }
    juce::CodeDocument& getDocument() noexcept { return document; }
    juce::CodeEditorComponent& getEditor() noexcept { return editor; }

private:
    void invokeCommand (int commandId);

    LayoutManager& mainManager;
    juce::ApplicationCommandManager* commands = nullptr;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::ListBox structureList, styleList;
    juce::Component watchPanel;
    juce::ToggleButton debugMode { "Enable debug mode" };
    juce::TextButton reloadLayoutAndStyleButton { "Reload Layout and Style" }, reloadLayoutButton { "Reload Layout" },
        reloadStyleButton { "Reload Style" };
    StructureModel structureModel;
    StyleModel styleModel;
    juce::CodeDocument document;
    XmlCodeTokeniser tokeniser;
    juce::CodeEditorComponent editor { document, &tokeniser };
    LayoutComponentPropertyPanel propertyPanel;
    // Last: its layout holds the parts above and goes before them.
    std::unique_ptr<LayoutManager> layout;

    JUCE_DECLARE_NON_COPYABLE (LayoutDebugWindow)
};
}
