#include <druvo/controllers/druvo_CdjHost.h>

#include <druvo/deck/druvo_PlayerComponent.h>

#include <core/core_MessageThread.h>
#include <core/core_ProgramSlots.h>
#include <services/services_Services.h>

namespace druvo
{
control::ControlCenter* CdjHost::getControlCenter() const
{
    return program::getControlCenter();
}

CdjHost& getCdjHost()
{
    CORE_ASSERT_MESSAGE_THREAD;
    static CdjHost host;
    return host;
}

namespace
{
PlayerComponent* playerOutputs = nullptr;
}

PlayerComponent* PlayerComponent::getOutputs() noexcept
{
    CORE_ASSERT_MESSAGE_THREAD;
    return playerOutputs;
}
void PlayerComponent::setOutputs (PlayerComponent* outputs) noexcept { playerOutputs = outputs; }

namespace
{
const core::ProgramSlot playerOutputsSlot ("druvo::PlayerComponent::setOutputs", [] { return PlayerComponent::getOutputs() != nullptr; });
} // namespace
} // namespace druvo
