#include "mapped_ControllerMappingWithSets.h"

#include <control/control_ControllerInfo.h>

namespace control
{
ControllerMappingWithSets::ControllerMappingWithSets (EventMappingSet* in, OutputMappingSet* out, AliasTranslator* a)
    : input (in), output (out), aliases (a)
{
    input->addListener (this);
}

ControllerMappingWithSets::~ControllerMappingWithSets()
{
    cancelPendingUpdate();
    input->removeListener (this);
    input.reset();
    output.reset();
    controller = nullptr;
}

void ControllerMappingWithSets::setController (core::Ref<Controller> newController)
{
    if (newController.get() == controller.get())
        return;
    // An edit of this turn still goes into the document it was made in.
    flushWriteBack();
    controller = newController;

    if (controller != nullptr)
    {
        auto* document = controller->getDocument();
        if (auto* in = document->getInputMappings(); in != nullptr && aliases != nullptr)
        {
            // Loading is no edit: it writes nothing back.
            input->removeListener (this);
            input->setDocumentName (controller->getProperty (ControllerInfo::model));
            input->load (*in, *aliases);
            input->addListener (this);
        }
        if (auto* out = document->getOutputMappings(); out != nullptr && output != nullptr && aliases != nullptr)
        {
            output->setDocumentName (controller->getProperty (ControllerInfo::model));
            output->load (*out, *aliases);
            output->playSequence ("Startup", 0);
        }
    }
    else
    {
        input->removeListener (this);
        input->clear();
        input->addListener (this);
        if (output != nullptr)
        {
            output->playSequence ("Shutdown", 0);
            output->clear();
        }
    }

    controllerChanged();
    notify (this, core::UnaryNotification<ControllerMappingWithSets, ControllerMappingListener,
                                          &ControllerMappingListener::controllerChanged, core::Ref<Controller>> (controller));
}

void ControllerMappingWithSets::retranslateAliases (int token)
{
    if (controller == nullptr || aliases == nullptr)
        return;
    input->removeListener (this);
    input->retranslateAliases (token, *aliases);
    input->addListener (this);
    if (output != nullptr)
        output->retranslateAliases (token, *aliases);
}

void ControllerMappingWithSets::flushWriteBack()
{
    if (isUpdatePending())
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
}

void ControllerMappingWithSets::handleAsyncUpdate()
{
    if (controller == nullptr || aliases == nullptr)
        return;
    if (auto element = input->save (*aliases))
        controller->getDocument()->setInputMappings (*element, true);
}
} // namespace control
