#include <druvo/media/druvo_TrackFileOpener.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace druvo
{
namespace
{
std::atomic<int> runningOpens { 0 };
}

namespace opening_detail
{
void noteOpenStarted() noexcept { ++runningOpens; }
void noteOpenEnded() noexcept { --runningOpens; }
} // namespace opening_detail

int runningTrackFileOpens() noexcept { return runningOpens.load(); }

TrackFileOpener::TrackFileOpener()
    : BackgroundOpener ([]
      {
          MediaFormatManager::OpenedFile none;
          none.error = unspecifiedError;
          return none;
      })
{
}

juce::String diskTroubleOf (const MediaFormatManager::OpenedFile& opened)
{
    if (opened.health == nullptr)
        return {};
    return core::StreamHealth::describe (opened.health->getFirstError());
}

int diskErrorOfOpening (const juce::String& path)
{
    // A disk that refuses the open says so here, where a missing file and a
    // strange format say nothing.
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int why = descriptor < 0 ? errno : 0;
    if (descriptor >= 0)
        ::close (descriptor);
    switch (why)
    {
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case ESTALE:
        case ENOTCONN: return why;
        default: return 0;
    }
}

std::function<MediaFormatManager::OpenedFile()> withDiskTrouble (std::function<MediaFormatManager::OpenedFile()> opening, juce::String path)
{
    return [opening = std::move (opening), path = std::move (path)]
    {
        auto opened = opening();
        if (opened.reader != nullptr || path.isEmpty())
            return opened;
        if (opened.health != nullptr && opened.health->getFirstError() != 0)
            return opened;
        if (const int why = diskErrorOfOpening (path); why != 0)
        {
            if (opened.health == nullptr)
                opened.health = std::make_shared<core::StreamHealth>();
            opened.health->noteFailure (why);
        }
        return opened;
    };
}
} // namespace druvo
