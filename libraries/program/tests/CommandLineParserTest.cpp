#include <program/program_CommandLineParser.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

using program::CommandLineParser;

namespace
{
juce::StringArray line (std::initializer_list<const char*> arguments)
{
    juce::StringArray result ("/usr/bin/TandroDeck");
    for (auto* a : arguments)
        result.add (a);
    return result;
}

struct Parsed
{
    bool ok = false;
    CommandLineParser::Options options;
    CommandLineParser::Values values;
};

Parsed parseWith (const CommandLineParser& parser, const juce::StringArray& arguments)
{
    Parsed p;
    p.ok = parser.parse (arguments, p.options, p.values);
    return p;
}

// The framework's default declarations.
void declareDefaults (CommandLineParser& parser)
{
    parser.addFlag ("help", "help", 'h');
    parser.addFlag ("usage", "usage", 'u');
    parser.addArgumentList ("arguments", 0, 0);
}
}

// The program's own declarations: one unbounded list, no flags.
TEST (CommandLineParser, ProgramCommandLines)
{
    CommandLineParser parser;
    parser.addArgumentList ("repositoriesToEdit", 0, 0);

    struct Case { std::initializer_list<const char*> arguments; bool ok; const char* values; };
    const Case cases[] = {
        { {},                                   true,  "" },
        { { "a.tdb" },                          true,  "a.tdb" },
        { { "a.tdb", "b c.tdb", "x" },          true,  "a.tdb|b c.tdb|x" },
        { { "--", "-h" },                       true,  "-h" },
        { { "--", "--", "x" },                  true,  "--|x" },
        { { "a", "--", "-x" },                  true,  "a|-x" },
        { { "-" },                              true,  "-" },
        { { "-h" },                             false, "" },
        { { "--help" },                         false, "" },
        { { "a", "-v" },                        false, "" },
        { { "--kiosk", "a" },                   false, "" },
    };
    for (auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto arguments = line (c.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" ").toStdString());
        const auto p = parseWith (parser, arguments);
        EXPECT_EQ (p.ok, c.ok);
        if (c.ok)
        {
            EXPECT_EQ (p.values.joinIntoString ("|"), c.values);
        }
        EXPECT_EQ (p.options.size(), 0);
    }
}

TEST (CommandLineParser, FlagsAndTheirSpellings)
{
    CommandLineParser parser;
    declareDefaults (parser);

    struct Case { std::initializer_list<const char*> arguments; bool ok; const char* flag; const char* values; };
    const Case cases[] = {
        { { "-h" },             true,  "help",  "" },
        { { "--help" },         true,  "help",  "" },
        { { "-u", "x", "y" },   true,  "usage", "" },    // a flag ends parsing
        { { "--", "-h" },       true,  nullptr, "-h" },  // after "--" a flag is a value
        { { "x", "y" },         true,  nullptr, "x|y" },
        { { "-help" },          false, nullptr, "" },
        { { "--h" },            false, nullptr, "" },
        { { "-H" },             false, nullptr, "" },    // case-sensitive
    };
    for (auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto arguments = line (c.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" ").toStdString());
        const auto p = parseWith (parser, arguments);
        EXPECT_EQ (p.ok, c.ok);
        if (! c.ok)
            continue;
        EXPECT_EQ (p.values.joinIntoString ("|"), c.values);
        if (c.flag != nullptr)
        {
            EXPECT_EQ (p.options.size(), 1);
            EXPECT_TRUE ((bool) p.options[c.flag]);
        }
        else
        {
            EXPECT_EQ (p.options.size(), 0);
        }
    }
}

TEST (CommandLineParser, ListLimits)
{
    CommandLineParser limited;
    limited.addArgumentList ("file", 1, 2);
    auto p = parseWith (limited, line ({ "a", "b", "c" }));
    EXPECT_TRUE (p.ok);
    EXPECT_EQ (p.values.joinIntoString ("|"), "a|b");   // the rest stays unparsed

    EXPECT_FALSE (parseWith (limited, line ({})).ok);        // minimum not met
    EXPECT_FALSE (parseWith (limited, line ({ "--" })).ok);

    CommandLineParser two;
    two.addArgumentList ("first", 1, 1);
    two.addArgumentList ("second", 1, 0);
    p = parseWith (two, line ({ "a", "b", "c" }));
    EXPECT_TRUE (p.ok);
    EXPECT_EQ (p.values.joinIntoString ("|"), "a|b|c");
    EXPECT_FALSE (parseWith (two, line ({ "a" })).ok);
}

TEST (CommandLineParser, Usage)
{
    struct Case { std::function<void (CommandLineParser&)> declare; const char* usage; };
    const Case cases[] = {
        { [] (CommandLineParser& p) { p.addArgumentList ("repositoriesToEdit", 0, 0); }, "[ -- ] [ ... ]  " },
        { [] (CommandLineParser& p) { p.addArgumentList ("file", 1, 3); },               "[ -- ] < file > [ file ] [ file ]  " },
        { declareDefaults,                                                                "[ -h | help ] [ -u | usage ] [ -- ] [ ... ]  " },
        { [] (CommandLineParser&) {},                                                     "[ -- ] " },
    };
    for (auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        CommandLineParser parser;
        c.declare (parser);
        juce::String usage;
        parser.appendUsage (usage);
        EXPECT_EQ (usage, c.usage);
    }
}
