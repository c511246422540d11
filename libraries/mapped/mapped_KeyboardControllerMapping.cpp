#include "mapped_KeyboardControllerMapping.h"

#include "mapped_KeyboardLiveMapper.h"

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

namespace
{
KeyboardControllerMapping::ModalRunner& modalRunner()
{
    static KeyboardControllerMapping::ModalRunner runner;
    return runner;
}
} // namespace

KeyboardControllerMapping::ModalRunner KeyboardControllerMapping::setModalRunner (ModalRunner runner)
{
    auto previous = std::move (modalRunner());
    modalRunner() = std::move (runner);
    return previous;
}

void KeyboardControllerMapping::learn (const ControlAddress& address, int mappingIndex, juce::LookAndFeel* lookAndFeel)
{
    auto& set = getKeyboardSet();
    const auto mapping = set.getMappingsFor (address);
    KeyboardLiveMapper mapper (set, mapping, mappingIndex);
    auto* window = mapper.createWindow (lookAndFeel);
    window->addKeyListener (pool.get());

    // The keys held when the dialog opens were pressed for the set.
    pool->releaseAll();
    auto* poolOutput = pool->getOutputPin();
    poolOutput->disconnect (set.getInputPin());
    poolOutput->connect (mapper.getInputPin());
    // Keys go on acting while a known control is learnt.
    ControlInfo info;
    const bool known = mapping.getCommandCount() > 0 && set.getControlCenter().findControlInfo (mapping.getFirstCommand().address, info);
    if (known)
        mapper.getOutputPin()->connect (set.getInputPin());

    if (modalRunner())
    {
        modalRunner() (mapper, *window);
    }
    else
    {
        window->setVisible (true);
        window->toFront (true);
        window->grabKeyboardFocus();
#if JUCE_MODAL_LOOPS_PERMITTED
        window->runModalLoop();
#endif
    }

    if (known)
        mapper.getOutputPin()->disconnect (set.getInputPin());
    poolOutput->disconnect (mapper.getInputPin());
    poolOutput->connect (set.getInputPin());
    // The engine is done: keys still held go up through the set.
    pool->releaseAll();
    window->removeKeyListener (pool.get());
    mapper.deleteWindow();
}

void KeyboardControllerMapping::listEventsFor (const ControlAddress& address, EventMapping& out) const
{
    getKeyboardSet().listEvents (address, out);
}
} // namespace control
