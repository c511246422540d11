#pragma once

// The program's command-line grammar: flags with a short ("-h") and a long
// ("--help") spelling at the front, an optional "--" that ends the options, and
// lists of positional arguments with a minimum and a maximum count. The same
// declarations give the one-line usage text.
//
// Before "--", an argument that starts with "-" (other than a lone "-") must be
// one of the declared flags; anything else is a bad command line. After "--"
// every argument is positional, so a file named "-x" can still be passed.

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace program
{
class CommandLineParser
{
public:
    /** Flag values, stored as true under the flag's key. */
    using Options = juce::NamedValueSet;
    /** Positional arguments in order. */
    using Values = juce::StringArray;

    class ElementParser
    {
    public:
        virtual ~ElementParser() = default;
        virtual void appendUsage (juce::String& text) const = 0;
    };

    class OptionParser : public ElementParser
    {
    public:
        virtual std::unique_ptr<OptionParser> clone() const = 0;
        /** Returns false when the command line cannot be accepted. */
        virtual bool parse (const juce::StringArray& arguments, int& position, bool& stop, Options& options) const = 0;
        /** Whether the argument is this option's spelling. */
        virtual bool matches (const juce::String& argument) const = 0;
    };

    class FlagParser final : public OptionParser
    {
    public:
        FlagParser (const juce::String& key, const juce::String& longName, char shortName, bool stopsParsing);
        std::unique_ptr<OptionParser> clone() const override;
        bool parse (const juce::StringArray& arguments, int& position, bool& stop, Options& options) const override;
        bool matches (const juce::String& argument) const override;
        void appendUsage (juce::String& text) const override;

    private:
        bool stopsParsing;
        char shortName;
        juce::String longName;
        juce::String key;
    };

    class ArgumentParser : public ElementParser
    {
    public:
        virtual std::unique_ptr<ArgumentParser> clone() const = 0;
        virtual int getMinimumCount() const = 0;
        virtual bool parse (const juce::StringArray& arguments, int& position, Values& values) const = 0;
    };

    class ArgumentListParser final : public ArgumentParser
    {
    public:
        /** maximum 0 means unbounded. */
        ArgumentListParser (const juce::String& key, int minimum, int maximum);
        std::unique_ptr<ArgumentParser> clone() const override;
        int getMinimumCount() const override { return minimum; }
        bool parse (const juce::StringArray& arguments, int& position, Values& values) const override;
        void appendUsage (juce::String& text) const override;

    private:
        int minimum;
        int maximum;
        juce::String key;
    };

    CommandLineParser() = default;

    void addFlag (const juce::String& key, const juce::String& longName, char shortName);
    void addArgumentList (const juce::String& key, int minimum, int maximum);

    /** Element 0 of the arguments is the executable and is skipped. Returns
        false for a bad command line. */
    bool parse (const juce::StringArray& arguments, Options& options, Values& values) const;

    void appendUsage (juce::String& text) const;

private:
    std::vector<std::unique_ptr<OptionParser>> optionParsers;
    std::vector<std::unique_ptr<ArgumentParser>> argumentParsers;

    JUCE_DECLARE_NON_COPYABLE (CommandLineParser)
};
}
