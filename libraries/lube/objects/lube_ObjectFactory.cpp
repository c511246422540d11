#include <lube/objects/lube_ObjectFactory.h>

#include <core/core_Singleton.h>

namespace lube
{
namespace
{
core::Singleton<ObjectFactory>& theFactory()
{
    static core::Singleton<ObjectFactory> holder (core::Singleton<ObjectFactory>::AfterDeletion::refuse);
    return holder;
}
}

ObjectFactory* ObjectFactory::getInstance()
{
    return theFactory().get ([] { return new ObjectFactory(); });
}

void ObjectFactory::deleteInstance()
{
    // The prototypes are deleted outside the lock.
    delete theFactory().release();
}
}
