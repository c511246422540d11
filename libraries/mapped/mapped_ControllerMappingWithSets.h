#pragma once

// A controller mapping over its two mapping sets: it loads a controller's
// document into them, and writes the input set back into the document once
// per message-loop turn after the user changed it. Message thread.
//
// The control centre knows controller mappings by their base,
// control::ControllerMapping (control library); the sets are chips of this
// library, so the part that owns them lives here.

#include "mapped_MappingSet.h"

#include <control/control_Controller.h>
#include <control/control_ControllerMapping.h>
#include <core/core_Notifier.h>

namespace control
{
class ControllerMappingListener
{
public:
    virtual ~ControllerMappingListener() = default;
    virtual void controllerChanged (ControllerMapping* mapping, core::Ref<Controller> controller) = 0;
};

class ControllerMappingWithSets : public ControllerMapping,
                                  public core::Notifier<ControllerMappingWithSets, ControllerMappingListener>,
                                  public EventMappingSetListener,
                                  private juce::AsyncUpdater
{
public:
    /** Owns both sets (output may be null); the translator is not owned. */
    ControllerMappingWithSets (EventMappingSet* input, OutputMappingSet* output, AliasTranslator* aliases);
    ~ControllerMappingWithSets() override;

    /** Loads another controller's mappings (null clears them); the same
        controller again does nothing. Loading never writes the document. */
    void setController (core::Ref<Controller> controller);
    core::Ref<Controller> getController() const { return controller; }

    /** With a controller loaded, resolves the aliases that were unknown when
        it was loaded; token is the caller's number for this round. */
    void retranslateAliases (int token);

    EventMappingSet& getInputSet() const noexcept { return *input; }
    OutputMappingSet* getOutputSet() const noexcept { return output.get(); }
    AliasTranslator* getAliases() const noexcept { return aliases; }

    void mappingsChanged (EventMappingSet*) override { triggerAsyncUpdate(); }
    /** Writes a pending change back at once. */
    void flushWriteBack();

private:
    void handleAsyncUpdate() override;

    std::unique_ptr<EventMappingSet> input;
    std::unique_ptr<OutputMappingSet> output;
    AliasTranslator* aliases;
    core::Ref<Controller> controller;
};
} // namespace control
