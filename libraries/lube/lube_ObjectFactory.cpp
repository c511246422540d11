#include <lube/lube_ObjectFactory.h>

#include <juce_core/juce_core.h>

namespace lube
{
namespace
{
juce::CriticalSection& factoryLock()
{
    static juce::CriticalSection lock;
    return lock;
}

ObjectFactory* theFactory = nullptr;
bool factoryDeleted = false;
}

ObjectFactory* ObjectFactory::getInstance()
{
    const juce::ScopedLock sl (factoryLock());
    if (theFactory == nullptr && ! factoryDeleted)
        theFactory = new ObjectFactory();
    return theFactory;
}

void ObjectFactory::deleteInstance()
{
    ObjectFactory* doomed = nullptr;
    {
        const juce::ScopedLock sl (factoryLock());
        doomed = theFactory;
        theFactory = nullptr;
        factoryDeleted = true;
    }
    delete doomed;
}
}
