#include "lube_StepCommand.h"

namespace lube
{
std::unique_ptr<CommandResult> StepCommand::execute()
{
    if (step != nullptr && step->run())
        return nullptr;
    return std::make_unique<CommandResult> (1);
}
}
