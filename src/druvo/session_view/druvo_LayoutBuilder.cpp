#include <druvo/session_view/druvo_LayoutBuilder.h>

#include <core/core_InstalledOrDefault.h>
#include <core/core_MessageThread.h>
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
}

LayoutBuilder* LayoutBuilder::getInstance()
{
    CORE_ASSERT_MESSAGE_THREAD;
    return builderHolder().get ([] { return LayoutFactory::current().createLayoutBuilder().release(); });
}

void LayoutBuilder::deleteInstance()
{
    builderHolder().deleteInstance();
}

using LayoutFactoryChoice = core::InstalledOrDefault<LayoutFactory, FullLayoutFactory>;

LayoutFactory& LayoutFactory::current() { return LayoutFactoryChoice::current(); }
void LayoutFactory::setCurrent (LayoutFactory* factory) noexcept { LayoutFactoryChoice::install (factory); }
} // namespace druvo
