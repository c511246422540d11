#pragma once

// The title line of the repository views: the skin manager's small buttons,
// a title bar that keeps its label translated, the title bar of a node with
// its pane close button, and the application title strip.

#include <stuff/stuff_Node.h>
#include <stuff/stuff_RepositoryRoot.h>

#include <babylon/babylon_LocalisationListener.h>
#include <lube/table/lube_LubeLookAndFeel.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>

#include <array>
#include <memory>

namespace stuff
{
/** The table of replaceable button factories with the buttons the views
    show when no factory is installed. */
class SkinManager : private juce::DeletedAtShutdown
{
public:
    enum Slot
    {
        navigationSlot = 0,
        refreshSlot = 1,
        spotlightSlot = 4,
        paneCloseSlot = 5,
        numSlots = 7
    };

    using ButtonFactory = juce::Button* (*)();
    using PaneCloseButtonFactory = juce::Button* (*) (const RepositoryRoot& repositoryKey);

    /** Made on first use (under a lock); null once shut-down has deleted it. */
    static SkinManager* getInstance();

    /** Installs a factory (null empties the slot); the pane close slot takes
        setPaneCloseButtonFactory. */
    void setButtonFactory (int slot, ButtonFactory factory);
    void setPaneCloseButtonFactory (PaneCloseButtonFactory factory) { paneCloseFactory = factory; }

    /** New buttons, owned by the caller: the slot's, else the default. */
    std::unique_ptr<juce::Button> createNavigationButton();
    std::unique_ptr<juce::Button> createRefreshButton();
    std::unique_ptr<juce::Button> createSpotlightButton();
    std::unique_ptr<juce::Button> createPaneCloseButton (const RepositoryRoot& repositoryKey);

private:
    SkinManager() = default;
    ~SkinManager() override;
    juce::Button* fromSlot (int slot) const;

    std::array<ButtonFactory, numSlots> factories {};
    PaneCloseButtonFactory paneCloseFactory = nullptr;
};

/** The strip of application title images; nothing in the program adds
    images, so it stays empty. */
class ApplicationTitle : public lube::CustomSurface<juce::Component>
{
public:
    ApplicationTitle() = default;

    /** The image-cache hash codes of the images the strip shows, left to right. */
    static juce::Array<juce::int64>& getImageHashes();

    int getPreferredWidth() const;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;
};

/** A title bar: the label and the application title. The component name
    holds the untranslated title. */
class DefaultTitleBar : public lube::CustomSurface<juce::Component>, public babylon::LocalisationListener
{
public:
    static constexpr juce::uint32 backgroundColour = 0xFF2C2C2B;
    /** The label narrows for the application title only when this much is left. */
    static constexpr int applicationTitleRoom = 265;

    explicit DefaultTitleBar (const juce::String& labelText);
    ~DefaultTitleBar() override;

    void languageChanged (babylon::Localisation&) override;
    void resized() override;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;

    juce::Label& getLabel() noexcept { return label; }
    ApplicationTitle& getApplicationTitle() noexcept { return applicationTitle; }
    bool isTranslated() const noexcept { return translate; }
    void setTranslated (bool shouldTranslate) noexcept { translate = shouldTranslate; }

private:
    juce::Label label;
    ApplicationTitle applicationTitle;
    bool translate = true;
};

/** The title bar of a node: its name, following renames, and the pane
    close button (hidden inside a switch box). */
class DefaultNodeTitleBar : public lube::CustomSurface<juce::Component>, public pipes::PortHolder, public NodeListener
{
public:
    static constexpr int barHeight = 25;

    DefaultNodeTitleBar();
    ~DefaultNodeTitleBar() override;

    pipes::Input<pipes::RefConnectionPort<Node>> nodeInput;

    juce::String getPortHolderName() const override { return "DefaultNodeTitleBar"; }
    void portsChanged() override;
    void nameChanged (Node* node, const juce::String& newName) override;
    void nodeDeleted (Node* node) override;
    void resized() override;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;

    /** The width of the label's text in the label's font. */
    int getTitleWidth() const;

    DefaultTitleBar& getTitle() noexcept { return title; }
    juce::Button* getCloseButton() const noexcept { return closeButton.get(); }

private:
    void followNode (Node* node);

    DefaultTitleBar title { {} };
    std::unique_ptr<juce::Button> closeButton;
    core::Ref<Node> node;
};
}
