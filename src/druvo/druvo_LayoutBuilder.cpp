#include "druvo_LayoutBuilder.h"

#include <core/core_Singleton.h>

namespace druvo
{
namespace
{
core::Singleton<LayoutBuilder>& builderHolder()
{
    static core::Singleton<LayoutBuilder> holder (core::Singleton<LayoutBuilder>::AfterDeletion::refuse);
    return holder;
}

LayoutFactory*& installedLayoutFactory() noexcept
{
    static LayoutFactory* factory = nullptr;
    return factory;
}
}

LayoutBuilder* LayoutBuilder::getInstance()
{
    return builderHolder().get ([] { return LayoutFactory::current().createLayoutBuilder().release(); });
}

void LayoutBuilder::deleteInstance()
{
    builderHolder().deleteInstance();
}

LayoutFactory& LayoutFactory::current()
{
    static FullLayoutFactory full;
    if (auto* factory = installedLayoutFactory())
        return *factory;
    return full;
}

void LayoutFactory::setCurrent (LayoutFactory* factory) noexcept
{
    installedLayoutFactory() = factory;
}
} // namespace druvo
