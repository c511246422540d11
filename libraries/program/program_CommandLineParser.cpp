#include "program_CommandLineParser.h"

namespace program
{
namespace
{
juce::String argumentAt (const juce::StringArray& arguments, int position)
{
    return position < arguments.size() ? arguments[position] : juce::String();
}

bool looksLikeOption (const juce::String& argument)
{
    return argument.length() > 1 && argument[0] == '-';
}
}

//==============================================================================
CommandLineParser::FlagParser::FlagParser (const juce::String& k, const juce::String& l, char s, bool stops)
    : stopsParsing (stops), shortName (s), longName (l), key (k)
{
}

std::unique_ptr<CommandLineParser::OptionParser> CommandLineParser::FlagParser::clone() const
{
    return std::make_unique<FlagParser> (*this);
}

bool CommandLineParser::FlagParser::matches (const juce::String& argument) const
{
    if (argument.isEmpty())
        return false;
    return argument == juce::String ("-") + juce::String::charToString ((juce::juce_wchar) (unsigned char) shortName)
        || argument == "--" + longName;
}

bool CommandLineParser::FlagParser::parse (const juce::StringArray& arguments, int& position, bool& stop, Options& options) const
{
    if (! matches (argumentAt (arguments, position)))
        return true;
    if (stopsParsing)
        stop = true;
    ++position;
    options.set (key, true);
    return true;
}

void CommandLineParser::FlagParser::appendUsage (juce::String& text) const
{
    text << "[ -" << juce::String::charToString ((juce::juce_wchar) (unsigned char) shortName) << " | " << longName << " ]";
}

//==============================================================================
CommandLineParser::ArgumentListParser::ArgumentListParser (const juce::String& k, int min, int max)
    : minimum (juce::jmax (0, min)), maximum (juce::jmax (0, max)), key (k)
{
}

std::unique_ptr<CommandLineParser::ArgumentParser> CommandLineParser::ArgumentListParser::clone() const
{
    return std::make_unique<ArgumentListParser> (*this);
}

bool CommandLineParser::ArgumentListParser::parse (const juce::StringArray& arguments, int& position, Values& values) const
{
    int taken = 0;
    while (position < arguments.size())
    {
        values.add (arguments[position++]);
        if (maximum != 0 && ++taken >= maximum)
            break;
    }
    return true;
}

void CommandLineParser::ArgumentListParser::appendUsage (juce::String& text) const
{
    for (int i = 0; i < minimum; ++i)
        text << "< " << key << " > ";
    if (maximum == 0)
        text << "[ ... ] ";
    else
        for (int i = minimum; i < maximum; ++i)
            text << "[ " << key << " ] ";
}

//==============================================================================
void CommandLineParser::addFlag (const juce::String& key, const juce::String& longName, char shortName)
{
    optionParsers.push_back (std::make_unique<FlagParser> (key, longName, shortName, true));
}

void CommandLineParser::addArgumentList (const juce::String& key, int minimum, int maximum)
{
    argumentParsers.push_back (std::make_unique<ArgumentListParser> (key, minimum, maximum));
}

bool CommandLineParser::parse (const juce::StringArray& arguments, Options& options, Values& values) const
{
    int position = 1;

    // Options: scanning restarts with the first option whenever one consumed
    // an argument; "--" ends the options.
    for (;;)
    {
        const auto current = argumentAt (arguments, position);
        if (position < arguments.size() && current == "--")
        {
            ++position;
            break;
        }

        bool consumed = false;
        for (auto& option : optionParsers)
        {
            bool stop = false;
            const int before = position;
            if (! option->parse (arguments, position, stop, options))
                return false;
            if (stop)
                return true;
            if (position != before)
            {
                consumed = true;
                break;
            }
        }
        if (consumed)
            continue;

        // Not an option. Up to a "--", something spelled like an option that
        // none of the declared ones takes is a mistake, not a file name.
        juce::StringArray rest;
        rest.add (arguments[0]);
        bool afterSeparator = false;
        for (int i = position; i < arguments.size(); ++i)
        {
            const auto& argument = arguments[i];
            if (! afterSeparator && argument == "--")
            {
                afterSeparator = true;
                continue;
            }
            if (! afterSeparator && looksLikeOption (argument))
                return false;
            rest.add (argument);
        }

        int restPosition = 1;
        for (auto& argumentParser : argumentParsers)
        {
            if (rest.size() - restPosition < argumentParser->getMinimumCount())
                return false;
            if (! argumentParser->parse (rest, restPosition, values))
                return false;
        }
        return true;
    }

    // After "--" everything is positional.
    for (auto& argumentParser : argumentParsers)
    {
        if (arguments.size() - position < argumentParser->getMinimumCount())
            return false;
        if (! argumentParser->parse (arguments, position, values))
            return false;
    }
    return true;
}

void CommandLineParser::appendUsage (juce::String& text) const
{
    for (auto& option : optionParsers)
    {
        option->appendUsage (text);
        text << " ";
    }
    text << "[ -- ] ";
    for (auto& argumentParser : argumentParsers)
    {
        argumentParser->appendUsage (text);
        text << " ";
    }
}
}
