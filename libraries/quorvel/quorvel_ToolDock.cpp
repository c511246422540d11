#include <quorvel/quorvel_ToolDock.h>

#include <druvo/deck/druvo_Player.h>
#include <gorvi/gorvi_AnalysisTool.h>
#include <gorvi/gorvi_InfoLookAndFeel.h>
#include <gorvi/gorvi_InfoPane.h>
#include <druvo/deck_panel/druvo_PreviewComponent.h>
#include <druvo/sampler/druvo_PreviewPlayer.h>

#include <control/control_Control.h>
#include <nolva/nolva_Module.h>
#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackProperties.h>

namespace quorvel
{
namespace
{
juce::String presentedText (const tracks::Track& track, uint64_t property)
{
    const auto& value = track.getValue (lube::Id (property));
    return value.isDefined() ? value.getPresentationText() : juce::String();
}
} // namespace

//==============================================================================
ActiveTrackNolvaNotifier::ActiveTrackNolvaNotifier() { addPort (&rowsInput); }
ActiveTrackNolvaNotifier::~ActiveTrackNolvaNotifier() { removePort (&rowsInput); }

juce::StringArray ActiveTrackNolvaNotifier::titleOf (stuff::Rows* rows)
{
    juce::StringArray texts { {}, {}, {} };
    if (rows != nullptr && rows->getSize().get() > 0)
        if (auto* track = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get()))
        {
            texts.set (0, presentedText (*track, tracks::property::artist));
            texts.set (1, presentedText (*track, tracks::property::name));
            texts.set (2, presentedText (*track, tracks::property::duration));
        }
    return texts;
}

void ActiveTrackNolvaNotifier::portsChanged()
{
    const auto texts = titleOf (rowsInput.getReference().get());
    if (auto* module = druvo::Player::getRemoteModule())
        module->sendTitle (texts[0], texts[1], texts[2], 2);
}

//==============================================================================
ToolDock::ToolDock (druvo::PreviewPlayer* previewPlayer) : player (previewPlayer)
{
    setName ("toolDock");
    analysisTool = new druvo::AnalysisTool();
    analysisTool->rowsInput.connect (&rowsInput, true);
    addTool (analysisTool, true);

    infoLookAndFeel = std::make_unique<gorvi::InfoLookAndFeel>();
    infoPane = new gorvi::InfoPane();
    infoPane->selectionInput.connect (&selectionInput, true);
    infoPane->setLookAndFeel (infoLookAndFeel.get());
    infoButton = new gorvi::InfoToolButton (infoPane, 385);
    restoreActiveTool (infoButton);

    notifier.rowsInput.connect (&rowsInput, true);

    previewPanel = new druvo::PreviewComponent (player);
    previewPanel->selectionRows.connect (&rowsInput, true);
    previewPanel->remoteRows.connect (&secondRowsInput, true);
    addTool (previewPanel, false);

    setIdentity (control::TrackerFamily, trackerIndex, "Tracks Rack");
    addControl (infoDisplay, new control::TriggerMethodInputControl<ToolDock> (*this, &ToolDock::displayInfo), "InfoDisplay",
                "Display Info", control::ControlInfo::Input, false);
    addControl (previewOnOff, new control::LogicMethodValueControl<ToolDock> (*this, &ToolDock::isPreviewOn, &ToolDock::setPreviewOn),
                "PreviewOnOff", "Preview ON/OFF", control::ControlInfo::InputOutput, false);
    addControl (previewGain, new control::NormalMethodValueControl<ToolDock> (*this, &ToolDock::getPreviewGain, &ToolDock::setPreviewGain),
                "PreviewGain", "Preview Gain", control::ControlInfo::InputOutput, false);
    addControl (previewSeek, new control::NormalMethodValueControl<ToolDock> (*this, &ToolDock::getPreviewSeek, &ToolDock::setPreviewSeek),
                "PreviewSeek", "Preview Seek", control::ControlInfo::InputOutput, false);
    addControl (previewState, new control::IntegerMethodOutputControl<ToolDock> (*this, &ToolDock::getPreviewState),
                "PreviewState", "PreviewState", control::ControlInfo::Output, true);
}

ToolDock::~ToolDock()
{
    infoPane->selectionInput.disconnect();
    // The pane goes before its look-and-feel (a child once opened, else not
    // yet): the dock's base would delete it after this class's members.
    delete infoPane;
    infoPane = nullptr;
    notifier.rowsInput.disconnect();
    analysisTool->rowsInput.disconnect();
    previewPanel->selectionRows.disconnect();
    previewPanel->remoteRows.disconnect();
}

void ToolDock::displayInfo() { infoButton->triggerClick(); }

bool ToolDock::isPreviewOn() const { return player != nullptr && player->isPreviewOn(); }
void ToolDock::setPreviewOn (bool on) { previewPanel->switchPreview (on); }
double ToolDock::getPreviewGain() const { return player != nullptr ? player->getGain() : 0.0; }

void ToolDock::setPreviewGain (double gain)
{
    if (player != nullptr)
        player->setGain ((float) gain);
}

double ToolDock::getPreviewSeek() const { return player != nullptr ? player->getLastPosition() : 0.0; }

void ToolDock::setPreviewSeek (double position)
{
    if (player != nullptr)
        player->setPosition (position, true);
}

int ToolDock::getPreviewState() const { return previewPanel->getState(); }
} // namespace quorvel
