#include <tracks_db/tracks_db_TagWriteWarnings.h>

#include <core/core_AtShutdown.h>
#include <core/core_MessageThread.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace tracks_db
{
namespace
{
using Outcome = tracks::TagWriteOutcome;

struct State
{
    std::mutex lock;
    std::map<Outcome, juce::StringArray> waiting;
    std::set<juce::String> told;
    TagWriteWarnings::Teller teller;
    bool closing = false;
};

State& state()
{
    static State instance;
    return instance;
}

void tellInWindow (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

/** Restarted by each note; tells the burst once it fires (message thread). */
class BurstTimer final : public juce::Timer
{
public:
    void timerCallback() override
    {
        stopTimer();
        TagWriteWarnings::tellNow();
    }

    static BurstTimer* get()
    {
        if (instance == nullptr)
        {
            instance = std::make_unique<BurstTimer>();
            core::callAtShutdown ([] { instance.reset(); });
        }
        return instance.get();
    }

private:
    static inline std::unique_ptr<BurstTimer> instance;
};
}

void TagWriteWarnings::note (const juce::String& path, tracks::TagWriteOutcome outcome)
{
    if (! tracks::isTagWriteToTell (outcome))
        return;
    {
        auto& s = state();
        const std::lock_guard<std::mutex> held (s.lock);
        // A disk that gives nothing is said at every write of its files.
        if (s.closing || (s.told.count (path) != 0 && ! tracks::isTagWriteToTellEveryTime (outcome)))
            return;
        s.told.insert (path);
        s.waiting[outcome].addIfNotAlreadyThere (path);
    }
    const auto restart = [] { BurstTimer::get()->startTimer (burstQuietMs); };
    if (core::isMessageThread())
        restart();
    else
        juce::MessageManager::callAsync (restart);
}

void TagWriteWarnings::noteWritten (const juce::String& path)
{
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    s.told.erase (path);
}

void TagWriteWarnings::setTeller (Teller teller)
{
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    s.teller = std::move (teller);
}

void TagWriteWarnings::tellNow()
{
    std::map<Outcome, juce::StringArray> burst;
    Teller teller;
    {
        auto& s = state();
        const std::lock_guard<std::mutex> held (s.lock);
        burst.swap (s.waiting);
        teller = s.teller;
    }
    if (! teller)
        teller = tellInWindow;
    // One box for the burst: each reason's sentence and its first files;
    // the log names them all.
    juce::StringArray shown, logged;
    for (const auto& [outcome, paths] : burst)
        if (! paths.isEmpty())
        {
            shown.add (describe (outcome, paths, namesShown));
            logged.add (describe (outcome, paths, paths.size()));
        }
    if (shown.isEmpty())
        return;
    const auto title = TRANS ("Tags not written");
    juce::Logger::writeToLog (title + ": " + logged.joinIntoString ("\n\n"));
    teller (title, shown.joinIntoString ("\n\n"));
}

void TagWriteWarnings::closing()
{
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    s.closing = true;
}

void TagWriteWarnings::reset()
{
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    s.waiting.clear();
    s.told.clear();
    s.closing = false;
}

juce::String TagWriteWarnings::describe (tracks::TagWriteOutcome outcome, const juce::StringArray& paths, int names)
{
    const int count = paths.size();
    if (outcome == tracks::TagWriteOutcome::changedWhileWaiting)
    {
        // Each file named in its sentence: nothing was done to it.
        juce::StringArray lines;
        for (int i = 0; i < juce::jmin (count, names); ++i)
            lines.add (tracks::describeTagWriteOutcome (outcome) + ": " + paths[i] + " " + TRANS ("kept as it is") + ".");
        if (count > names)
            lines.add (TRANS ("and N more").replace ("N", juce::String (count - names)));
        return lines.joinIntoString ("\n");
    }
    auto text = tracks::describeTagWriteOutcome (outcome) + ": "
                + (count == 1 ? TRANS ("1 file's tags were not written.")
                              : TRANS ("N files' tags were not written.").replace ("N", juce::String (count)));
    for (int i = 0; i < juce::jmin (count, names); ++i)
        text << "\n" << paths[i];
    if (count > names)
        text << "\n" << TRANS ("and N more").replace ("N", juce::String (count - names));
    return text;
}
}
