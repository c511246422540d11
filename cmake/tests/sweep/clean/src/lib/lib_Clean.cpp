// Everything the sweep check looks for, written the accepted way. The text
// "%.9g" and "qv_program:549" may stand in a comment.
//  1. an ordered list of this file's own, its items described in words;
//  2. its second item.

#include <core/core_MessageThread.h>
#include <core/core_NumberText.h>
#include <trace/trace_Trace.h>

namespace lib
{
/** Two flags are fine; a third would be counted. */
void pick (bool first, bool second);

juce::String clean (double x)
{
    CORE_ASSERT_MESSAGE_THREAD;
    // 12 blocks of 256 frames make the window.
    if (core::isMessageThread())
        return juce::String (core::formatNumber (x)) + trace::makeLocation ("qv_program", 549);
    return {};
}
} // namespace lib
