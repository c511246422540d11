#include <program/program_Program.h>
#include <program/program_Services.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using namespace program;

namespace
{
class TestProgram : public Program
{
public:
    TestProgram (const juce::String& nameToUse, const Version& versionToUse, const juce::String& maker = "Maker")
        : Program (nameToUse, maker, versionToUse, juce::URL ("https://example.org/product")) {}

    int startApplication (const CommandLineParser::Options& o, const CommandLineParser::Values& v) override
    {
        ++starts;
        options = o;
        values = v;
        return 7;
    }
    juce::String getDocumentName() const override { return documentName; }
    juce::String getTitleSuffix() const override { return suffix; }

    int starts = 0;
    CommandLineParser::Options options;
    CommandLineParser::Values values;
    juce::String documentName, suffix;
};

// Runs the program with the arguments and returns what it printed.
juce::String runCapturing (Program& program, const juce::StringArray& arguments, int& result)
{
    std::ostringstream captured;
    auto* previous = std::cout.rdbuf (captured.rdbuf());
    result = program.run (arguments);
    std::cout.rdbuf (previous);
    return captured.str();
}
}

TEST (Program, TitlesAndNames)
{
    {
        TestProgram deck ("Deck", Version (2, 1, 0, "Beta2"));
        EXPECT_EQ (deck.getTitle(), "Deck Beta");
        EXPECT_EQ (deck.getFullName(), "Deck Beta 2.1.0");
        EXPECT_EQ (getProgramName(), "Deck");
        EXPECT_EQ (getProgramTitle(), "Deck Beta");
        EXPECT_EQ (getProgramVersion().toString (true, true), "2.1.0.1.2");
        EXPECT_EQ (Program::getInstance(), &deck);
    }
    EXPECT_EQ (Program::getInstance(), nullptr);

    TestProgram release ("Deck", Version (2, 1, 0, "Release"));
    EXPECT_EQ (release.getTitle(), "Deck");
    EXPECT_EQ (release.getFullName(), "Deck 2.1.0");
    EXPECT_EQ (release.getWindowTitle(), "Deck 2.1.0");
    release.documentName = "My Collection";
    EXPECT_EQ (release.getWindowTitle(), "My Collection - Deck 2.1.0");
    release.suffix = "Demo";
    EXPECT_EQ (release.getWindowTitle(), "My Collection - Deck 2.1.0 (Demo)");
    EXPECT_EQ (release.getLink (0).toString (false), "https://example.org/product");
    EXPECT_TRUE (release.getLink (1).isEmpty());
    EXPECT_TRUE (release.getLink (5).isEmpty());
}

TEST (Program, ApplicationDataDirectory)
{
    juce::File beta, release, rc, noMaker;
    { TestProgram p ("Deck", Version (2, 1, 0, "Beta2")); beta = p.getApplicationDataDirectory(); }
    { TestProgram p ("Deck", Version (2, 1, 0, "Release")); release = p.getApplicationDataDirectory(); }
    { TestProgram p ("Deck", Version (2, 1, 0, "RC1")); rc = p.getApplicationDataDirectory(); }
    { TestProgram p ("Deck", Version (2, 1, 0, "Release"), ""); noMaker = p.getApplicationDataDirectory(); }
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (release, base.getChildFile ("Maker").getChildFile ("Deck"));
    EXPECT_EQ (beta, base.getChildFile ("Maker").getChildFile ("Deck Beta"));
    EXPECT_EQ (rc, release);
    EXPECT_EQ (noMaker, base.getChildFile ("Deck"));
    EXPECT_FALSE (release.isDirectory());   // not created here
}

TEST (Program, RunWithDefaultDeclarations)
{
    TestProgram p ("Deck", Version (2, 1, 0, "Release"));
    int result = -1;

    auto out = runCapturing (p, { "/opt/deck/deck", "a", "b" }, result);
    EXPECT_EQ (result, 7);
    EXPECT_EQ (p.values, juce::StringArray ({ "a", "b" }));
    EXPECT_TRUE (out.isEmpty());

    out = runCapturing (p, { "/opt/deck/deck", "-u" }, result);
    EXPECT_EQ (result, 0);
    EXPECT_EQ (out, "deck [ -h | help ] [ -u | usage ] [ -- ] [ ... ]  \n");

    out = runCapturing (p, { "/opt/deck/deck", "--help" }, result);
    EXPECT_EQ (result, 0);
    EXPECT_TRUE (out.startsWith ("Maker Deck 2.1.0 Copyright "));
    EXPECT_TRUE (out.endsWith ("\n\ndeck [ -h | help ] [ -u | usage ] [ -- ] [ ... ]  \n\n"));

    out = runCapturing (p, { "/opt/deck/deck", "-x" }, result);
    EXPECT_NE (result, 0);
    EXPECT_EQ (out, "Error: Bad command line.\n\ndeck [ -h | help ] [ -u | usage ] [ -- ] [ ... ]  \n");
    EXPECT_EQ (p.starts, 1);   // neither help, usage nor a bad line starts the application
}

TEST (Program, ExecutableFileAndUsage)
{
    TestProgram p ("Deck", Version (1, 0, 0, "Release"));
    int result = 0;
    runCapturing (p, { "bin/deck.exe", "x" }, result);
    EXPECT_EQ (p.getExecutableFile(), juce::File::getCurrentWorkingDirectory().getChildFile ("bin/deck.exe"));
    EXPECT_TRUE (p.getUsage().startsWith ("deck.exe "));
}
