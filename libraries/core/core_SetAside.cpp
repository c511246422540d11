#include "core_SetAside.h"

namespace core
{
juce::File setAsideUnreadableFile (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto backup = file.getSiblingFile (file.getFileName() + ".bad-" + stamp);
    for (int n = 2; backup.exists(); ++n)
        backup = file.getSiblingFile (file.getFileName() + ".bad-" + stamp + "-" + juce::String (n));
    if (file.moveFileTo (backup) || (file.copyFileTo (backup) && file.deleteFile()))
        return backup;
    return {};
}
} // namespace core
