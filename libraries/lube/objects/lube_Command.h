#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace lube
{
/** What running a command produced. A code of 0 means success; any other
    value means the command did not do its work (each command family picks its
    own codes). A plain value once constructed. */
class CommandResult
{
public:
    explicit CommandResult (int resultCode) noexcept : code (resultCode) {}
    virtual ~CommandResult() = default;

    virtual bool isOk() const noexcept { return code == 0; }

    int getCode() const noexcept { return code; }

protected:
    const int code;
};

/** A command result with a message for people.

    A failed status (non-zero code) always says what failed: a failure built
    with an empty message or the success text "OK" is given a message naming
    its code instead, so that no failure ever reads as "OK". */
class Status : public CommandResult
{
public:
    Status (int resultCode, const juce::String& text);

    virtual juce::String getMessage() const { return message; }

    /** The text of a successful run. */
    static const char* const okText;       // "OK"
    /** The text of a run the user called off at a confirmation (code 0). */
    static const char* const abortedText;  // "Aborted"

    static std::unique_ptr<Status> ok();
    static std::unique_ptr<Status> aborted();
    static std::unique_ptr<Status> failure (int resultCode, const juce::String& whatFailed);

private:
    static juce::String messageFor (int resultCode, const juce::String& text);

    const juce::String message;
};

/** A named user-visible operation. execute() runs it once, synchronously, and
    returns a new result that the caller owns, or none (which counts as
    success). There is no undo. */
class Command
{
public:
    virtual ~Command() = default;

    /** An identifier-like word, e.g. "new-history-session". */
    virtual juce::String getName() const = 0;

    /** Runs the command; the result (if any) belongs to the caller. */
    virtual std::unique_ptr<CommandResult> execute() = 0;

    virtual juce::String getUsage() const { return "usage"; }

    /** Commands take their parameters at construction; this does nothing
        here. Wrappers pass it on to the command they wrap. */
    virtual void setArguments (const juce::StringArray& arguments) { juce::ignoreUnused (arguments); }

    virtual juce::String getDescription() const { return "Description"; }
};

/** True when there is no result (success) or the result is ok. */
inline bool succeeded (const CommandResult* result) noexcept { return result == nullptr || result->isOk(); }
}
