#include <stuff/stuff_Machine.h>

namespace machine
{
int64_t parseAvailablePhysicalMemory (const juce::String& meminfo)
{
    juce::StringArray lines;
    lines.addLines (meminfo);
    for (const auto& line : lines)
    {
        if (! line.startsWith ("MemAvailable:"))
            continue;
        const auto rest = line.fromFirstOccurrenceOf (":", false, false).trim();
        const auto digits = rest.initialSectionContainingOnly ("0123456789");
        if (digits.isEmpty() || digits.length() > 15)
            return 0;
        const auto unit = rest.substring (digits.length()).trim();
        const auto value = digits.getLargeIntValue();
        if (unit == "kB")
            return value * 1024;
        if (unit.isEmpty())
            return value;
        return 0;
    }
    return 0;
}

int64_t getAvailablePhysicalMemory()
{
    const juce::File meminfo ("/proc/meminfo");
    // /proc files report a size of 0, so read the stream to its end.
    juce::FileInputStream in (meminfo);
    if (! in.openedOk())
        return 0;
    return parseAvailablePhysicalMemory (in.readEntireStreamAsString());
}
} // namespace machine
