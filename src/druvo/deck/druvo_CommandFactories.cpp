#include <druvo/deck/druvo_CommandFactories.h>

namespace druvo
{
// Function-local statics: made on first use, thread-safe.
LoadInPlayerCommandFactory& LoadInPlayerCommandFactory::getInstance() { static LoadInPlayerCommandFactory f; return f; }
LoadInSamplerCommandFactory& LoadInSamplerCommandFactory::getInstance() { static LoadInSamplerCommandFactory f; return f; }
LoadSampleBankCommandFactory& LoadSampleBankCommandFactory::getInstance() { static LoadSampleBankCommandFactory f; return f; }
} // namespace druvo
