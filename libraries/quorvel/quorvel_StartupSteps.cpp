#include "quorvel_StartupSteps.h"

#include <trace/trace_Traces.h>

namespace quorvel
{
FileTrace::FileTrace (const juce::File& file)
{
    file.deleteFile();
    stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        stream.reset();
}

void FileTrace::trace (const trace::TraceRecord& record)
{
    const juce::ScopedLock sl (lock);
    if (stream == nullptr)
        return;
    *stream << record.location << " " << record.level << " " << record.message << "\n";
    stream->flush();
}
} // namespace quorvel
