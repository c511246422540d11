#include <lube/objects/lube_Command.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

namespace
{
using lube::Command;
using lube::CommandResult;
using lube::Status;

class CountingCommand : public Command
{
public:
    juce::String getName() const override { return "count-up"; }

    std::unique_ptr<CommandResult> execute() override
    {
        ++runs;
        if (runs % 2 == 0)
            return nullptr;
        return Status::ok();
    }

    int runs = 0;
};

TEST (CommandTest, BaseTextsAndArguments)
{
    CountingCommand command;
    EXPECT_EQ (command.getName(), "count-up");
    EXPECT_EQ (command.getUsage(), "usage");
    EXPECT_EQ (command.getDescription(), "Description");

    command.setArguments ({ "a", "b" });
    EXPECT_EQ (command.runs, 0);
}

TEST (CommandTest, EachRunGivesItsOwnResultOrNone)
{
    CountingCommand command;
    auto first = command.execute();
    auto second = command.execute();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isOk());
    EXPECT_EQ (second, nullptr);
    EXPECT_TRUE (lube::succeeded (second.get()));
    EXPECT_TRUE (lube::succeeded (first.get()));
    EXPECT_EQ (command.runs, 2);
}

TEST (CommandTest, CodesDecideSuccess)
{
    struct Case
    {
        int code;
        const char* message;
        bool ok;
    };
    const Case cases[] = {
        { 0, "OK", true },
        { 0, "3 row(s) removed", true },
        { 0, "", true },
        { 1, "Target node not found", false },
        { -4, "Repository missing", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        Status status (c.code, c.message);
        EXPECT_EQ (status.isOk(), c.ok) << c.code;
        EXPECT_EQ (status.getCode(), c.code);
        EXPECT_EQ (status.getMessage(), juce::String (c.message));
        EXPECT_FALSE (lube::succeeded (&status) != c.ok);
    }

    CommandResult plain (1);
    EXPECT_FALSE (plain.isOk());
    EXPECT_TRUE (CommandResult (0).isOk());
}

TEST (CommandTest, FailureNeverReadsAsOk)
{
    for (const char* text : { "OK", "", "  ", "ok" })
    {
        Status status (7, text);
        EXPECT_FALSE (status.isOk());
        EXPECT_NE (status.getMessage().trim().toLowerCase(), "ok") << "'" << text << "'";
        EXPECT_TRUE (status.getMessage().contains ("7"));
    }

    auto failure = Status::failure (2, "Playlist could not be renamed");
    EXPECT_FALSE (failure->isOk());
    EXPECT_EQ (failure->getMessage(), "Playlist could not be renamed");
}

TEST (CommandTest, RefusedConfirmationIsNoFailure)
{
    auto aborted = Status::aborted();
    EXPECT_TRUE (aborted->isOk());
    EXPECT_EQ (aborted->getCode(), 0);
    EXPECT_EQ (aborted->getMessage(), "Aborted");

    auto ok = Status::ok();
    EXPECT_EQ (ok->getMessage(), "OK");
}

TEST (CommandTest, ResultsAreDeletedThroughTheBase)
{
    static int destroyed = 0;
    struct TrackedStatus : Status
    {
        TrackedStatus() : Status (0, "OK") {}
        ~TrackedStatus() override { ++destroyed; }
    };

    {
        std::unique_ptr<CommandResult> result = std::make_unique<TrackedStatus>();
    }
    EXPECT_EQ (destroyed, 1);
}
}
