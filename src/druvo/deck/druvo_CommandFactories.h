#pragma once

// The hooks through which the browser's menus get commands that need the
// decks and the samplers: each holds one creator function that
// the program editor installs at start-up. A hook without creator gives no
// command.

#include <stuff/stuff_Uri.h>

#include <stuff/stuff_Command.h>

#include <functional>
#include <memory>

namespace druvo
{
template <class... Args>
class CommandFactory
{
public:
    using Creator = std::function<std::unique_ptr<lube::Command> (Args...)>;

    void setCreator (Creator c)
    {
        const juce::ScopedLock sl (lock);
        creator = std::move (c);
    }

    /** The creator's command, or none without a creator. */
    std::unique_ptr<lube::Command> create (Args... args) const
    {
        Creator c;
        {
            const juce::ScopedLock sl (lock);
            c = creator;
        }
        return c ? c (args...) : nullptr;
    }

private:
    juce::CriticalSection lock;
    Creator creator;
};

/** (selection, deck 0 for A or 1 for B, force, audio, video): "load". */
struct LoadInPlayerCommandFactory : CommandFactory<const stuff::Uri&, int, bool, bool, bool>
{
    static LoadInPlayerCommandFactory& getInstance();
};

/** (selection, sampler 0 for C or 1 for D, pad 0 .. 7). */
struct LoadInSamplerCommandFactory : CommandFactory<const stuff::Uri&, int, int>
{
    static LoadInSamplerCommandFactory& getInstance();
};

/** (bank, sampler 0 for C or 1 for D): "load-samplebank". */
struct LoadSampleBankCommandFactory : CommandFactory<const stuff::Uri&, int>
{
    static LoadSampleBankCommandFactory& getInstance();
};

// The analyse and cancel-analysis hooks are AnalyzeCommandFactory and
// CancelAnalysisCommandFactory (druvo_AnalysisTaskOwner.h).
} // namespace druvo
