#pragma once

// The permanent home of the eight autoplay controls (ids 32 to 39 of the
// "Tracks Rack" family Tracker, index 1). The autoplay list's editor owns
// the real controls on its control bar, but it is not always the content
// editor shown; the proxy registers the same addresses, is copied into the
// control centre's global table, keeps the editor on the open collection's
// autoplay list and hands every input to the bar and every read to the
// bar's values. Without an editor the reads answer false or 0 and the inputs
// drive the autoplay controller itself. Message thread only.

#include <gorvi/gorvi_AutoPlayController.h>

#include <control/control_Controlled.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <stuff/stuff_Node.h>
#include <tracks_db/tracks_db_Collection.h>

#include <array>
#include <functional>

namespace gorvi
{
class AutoPlayProxy : public pipes::PortHolder, public control::Controlled
{
public:
    enum ControlId
    {
        autoplayStartStop = 32, autoplayNext = 33, autoplayPrevious = 34, autoplayTargetPlayer = 35,
        autoplayFadeTime = 36, autoplayRepeat = 37, autoplayShuffle = 38, autoplaySync = 39
    };
    static constexpr int firstControlId = autoplayStartStop, numControls = 8;

    /** What the proxy needs of the autoplay list's editor. */
    struct Editor
    {
        virtual ~Editor() = default;
        /** The control bar's controllable, which answers the same eight
            addresses; null while it has none. */
        virtual control::Controllable* getControlBar() = 0;
        /** Shows the node (null: nothing). An editor ignores a node it shows
            already and any node that is no autoplay list. */
        virtual void showList (stuff::Node* node) = 0;
    };

    /** The controller (not owned; null: the installed one) is what the
        inputs drive while no editor is wired. */
    explicit AutoPlayProxy (AutoPlayController* controller = nullptr);
    ~AutoPlayProxy() override;

    /** Wires the editor (not owned; null: none). */
    void setEditor (Editor* editorToUse);
    Editor* getEditor() const noexcept { return editor; }

    /** The open collection, set by the browser panel. */
    pipes::Input<pipes::RefConnectionPort<tracks_db::Collection>> collectionInput;
    /** The autoplay list of the collection, once followed. */
    stuff::Node* getListNode() const noexcept { return listNode.get(); }

    /** The address of one of the eight controls. */
    const control::ControlAddress& getAddress (int controlId) const;

    /** An input of a control: the bar performs it (or, without one, the
        controller follows it). */
    void input (int controlId, const control::ControlValue& value);
    /** The bar's value of a readable control, as a logic or an integer;
        false or 0 when the bar does not answer. */
    control::ControlValue read (int controlId);

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "AutoPlayProxy"; }

private:
    void drive (int controlId, const control::ControlValue& value);
    AutoPlayController* getController() const;

    AutoPlayController* controller;
    Editor* editor = nullptr;
    core::Ref<stuff::Node> listNode;
    std::array<control::ControlAddress, numControls> addresses;
};
} // namespace gorvi
