#pragma once

// The program's tool dock under the collection browser: the browser-side
// dock filled with the analysis tool and the preview panel, and the previewer reachable from
// controllers as the "Tracks Rack" target's preview controls (28
// "PreviewOnOff", 29 "PreviewGain", 31 "PreviewSeek", 30 "PreviewState").
// It also tells the remote-control module, 250 ms after the browser's
// selection settles, which track is selected (the title of slot 2).
//
// Threads: message thread only.

#include <gorvi/gorvi_ToolDock.h>

#include <control/control_Controlled.h>
#include <pipes/pipes_Delayed.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>

#include <memory>

namespace druvo
{
class AnalysisTool;
class PreviewComponent;
class PreviewPlayer;
}

namespace gorvi
{
class InfoLookAndFeel;
class InfoPane;
}

namespace quorvel
{
/** Sends the first selected row's artist, name and duration as slot 2's title
    once the selection has been quiet for 250 ms (three empty texts for no
    track). */
class ActiveTrackNolvaNotifier : public pipes::PortHolder
{
public:
    static constexpr int quietMs = 250;
    ActiveTrackNolvaNotifier();
    ~ActiveTrackNolvaNotifier() override;

    pipes::Delayed<pipes::Input<pipes::RefConnectionPort<stuff::Rows>>> rowsInput { quietMs };

    /** Artist, name and duration of the rows' first track (empty texts without one). */
    static juce::StringArray titleOf (stuff::Rows* rows);

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "ActiveTrackNolvaNotifier"; }
};

class ToolDock : public gorvi::ToolDock, public control::Controlled
{
public:
    static constexpr juce::uint8 trackerIndex = 1;
    enum ControlId { infoDisplay = 27, previewOnOff = 28, previewGain = 29, previewState = 30, previewSeek = 31 };

    /** The panel plays through the session's preview player (none: the panel stays inert). */
    explicit ToolDock (druvo::PreviewPlayer* player);
    ~ToolDock() override;

    druvo::PreviewComponent& getPreviewPanel() const noexcept { return *previewPanel; }
    druvo::AnalysisTool& getAnalysisTool() const noexcept { return *analysisTool; }
    gorvi::InfoPane& getInfoPane() const noexcept { return *infoPane; }
    gorvi::InfoToolButton& getInfoButton() const noexcept { return *infoButton; }
    /** Shows or hides the Info pane, as a click on its button does. */
    void displayInfo();
    ActiveTrackNolvaNotifier& getActiveTrackNotifier() noexcept { return notifier; }

    bool isPreviewOn() const;
    void setPreviewOn (bool on);
    double getPreviewGain() const;
    void setPreviewGain (double gain);
    double getPreviewSeek() const;
    void setPreviewSeek (double position);
    int getPreviewState() const;

private:
    druvo::PreviewPlayer* player;
    druvo::AnalysisTool* analysisTool; // children: deleted with the dock's tools
    druvo::PreviewComponent* previewPanel;
    std::unique_ptr<gorvi::InfoLookAndFeel> infoLookAndFeel; // outlives the pane, a child deleted with the dock
    gorvi::InfoPane* infoPane = nullptr;
    gorvi::InfoToolButton* infoButton = nullptr;
    ActiveTrackNolvaNotifier notifier;

    JUCE_DECLARE_NON_COPYABLE (ToolDock)
};
} // namespace quorvel
