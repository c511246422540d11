#pragma once

// The Info pane that the tool dock's "Info" button opens: the facts of the
// rows selected in the browser as a scrolling column of retractable sections
// (summary, details, ... for one track, their batch forms for several). It
// follows the selection 250 ms after it rests, and only while it shows; which
// sections are open is kept in the "Info Sections" setting.
//
// Threads: message thread only.

#include <gorvi/gorvi_InfoSection.h>

#include <stuff/stuff_Node.h>
#include <stuff/stuff_RepositoryHeaders.h>
#include <stuff/stuff_UriPort.h>

#include <lube/objects/lube_Surface.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Delayed.h>
#include <skarn/skarn_RetractableComponentList.h>

namespace gorvi
{
class InfoContentComponent : public lube::CustomSurface<skarn::RetractableComponentList>,
                             public pipes::ComponentPortHolder,
                             public babylon::LocalisationListener
{
public:
    InfoContentComponent();
    ~InfoContentComponent() override;

    pipes::Input<stuff::UriPort> uriInput;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "InfoContentComponent"; }
    void sectionToggled (int sectionIndex) override;
    void languageChanged (babylon::Localisation&) override;
    void lookAndFeelChanged() override;
    void colourChanged() override { lookAndFeelChanged(); }
    /** An ancestor was shown or hidden: a selection waiting for the
        content to show is delivered once it does. */
    void showingMayHaveChanged() { pipes::ComponentPortHolder::checkShowingInside (*this); }

    /** Shows the sections for the Uri (rebuilt only when its node or the
        count class changed; else the sections get the new rows). */
    void showSelection (const stuff::Uri& uri);
    /** How many times the sections were rebuilt. */
    int getRebuilds() const noexcept { return rebuilds; }
    /** 0 no rows, 1 one row, 2 several. */
    int getShownCount() const noexcept { return shownCount; }

    /** The state text written for the open sections (a whole XML document). */
    juce::String makeStateText() const;
    /** Opens the sections the text names; a text that is not XML changes nothing. */
    void applyStateText (const juce::String& text);
    /** The count class of a number of rows. */
    static int countClassOf (int64_t rows) noexcept { return rows <= 0 ? 0 : (rows == 1 ? 1 : 2); }

private:
    void restoreOpenSections();

    core::Ref<stuff::Node> shownNode;
    int shownCount = 0;
    int rebuilds = 0;
    bool built = false;
};

class InfoPaneViewport : public juce::Viewport
{
public:
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;
};

class InfoPane : public juce::Component
{
public:
    static constexpr int delayMs = 250;
    InfoPane();
    ~InfoPane() override;

    /** The browser's selection, passed on 250 ms after its last change. */
    pipes::Delayed<pipes::Input<stuff::UriPort>> selectionInput { delayMs };

    InfoContentComponent& getContent() noexcept { return content; }
    InfoPaneViewport& getViewport() noexcept { return viewport; }
    stuff::DefaultRepositoryHeaderComponent& getHeader() noexcept { return header; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    /** The dock shows and hides the pane itself, which its content would not hear of. */
    void visibilityChanged() override { content.showingMayHaveChanged(); }
    void parentHierarchyChanged() override { content.showingMayHaveChanged(); }

private:
    stuff::DefaultRepositoryHeaderComponent header { "Info" };
    InfoPaneViewport viewport;
    InfoContentComponent content;
};
} // namespace gorvi
