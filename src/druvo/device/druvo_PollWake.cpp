#include <druvo/device/druvo_PollWake.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace druvo
{
PollWake::PollWake() : descriptor (eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PollWake::~PollWake()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

void PollWake::wake() noexcept
{
    if (descriptor < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
}
} // namespace druvo
