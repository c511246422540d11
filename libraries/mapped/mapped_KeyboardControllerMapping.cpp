#include "mapped_KeyboardControllerMapping.h"

namespace control
{
KeyboardControllerMapping::KeyboardControllerMapping (ControlCenter& centre, AliasTranslator* aliasesToUse)
    : ControllerMappingWithSets (new KeyboardEventMappingSet (centre), nullptr, aliasesToUse), pool (std::make_unique<KeyboardEventPool>())
{
    pool->getOutputPin()->connect (getKeyboardSet().getInputPin());
}

KeyboardControllerMapping::~KeyboardControllerMapping()
{
    pool->getOutputPin()->disconnect (getKeyboardSet().getInputPin());
    pool.reset();
}

void KeyboardControllerMapping::listEventsFor (const ControlAddress& address, EventMapping& out) const
{
    getKeyboardSet().listEvents (address, out);
}
} // namespace control
