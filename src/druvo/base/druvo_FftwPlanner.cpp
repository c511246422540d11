#include <druvo/base/druvo_FftwPlanner.h>

namespace druvo
{
std::mutex& fftwPlannerLock()
{
    static std::mutex m;
    return m;
}
} // namespace druvo
