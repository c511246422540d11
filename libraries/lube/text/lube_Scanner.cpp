#include <lube/text/lube_Scanner.h>

namespace lube
{
Scanner::Scanner (int endKind, int errorKind) : automaton (endKind, errorKind) {}

void Scanner::addSkipRule (const std::string& characters)
{
    automaton.addSkipRule (Automaton::repetition (Automaton::anyOf (characters)));
}

void Scanner::addSymbolRule (int kind, unsigned int character)
{
    automaton.addRule (kind, new Automaton::SymbolMatchingRule (character));
}

void Scanner::addRule (int kind, const std::string& text)
{
    const auto s = juce::String::fromUTF8 (text.c_str(), (int) text.size());
    if (s.length() == 1)
        automaton.addRule (kind, new Automaton::SymbolMatchingRule ((unsigned int) s[0]));
    else
        automaton.addRule (kind, Automaton::literal (text));
}

void Scanner::addWordsRule (int kind, const std::vector<std::string>& texts)
{
    Automaton::Rule* rule = nullptr;
    for (const auto& t : texts)
        rule = rule == nullptr ? Automaton::literal (t) : Automaton::alternation (rule, Automaton::literal (t));
    if (rule != nullptr)
        automaton.addRule (kind, rule);
}

void Scanner::addIntegerRule (int kind)
{
    automaton.addRule (kind, Automaton::integerNumber());
}

void Scanner::addHexNumberRule (int kind)
{
    auto* digits = Automaton::alternation (Automaton::alternation (Automaton::symbolRange ('0', '9'), Automaton::symbolRange ('a', 'f')),
                                           Automaton::symbolRange ('A', 'F'));
    automaton.addRule (kind, Automaton::concatenation (Automaton::literal ("0x"), Automaton::repetition (digits)));
}

void Scanner::addDecimalNumberRule (int kind)
{
    automaton.addRule (kind, Automaton::concatenation (Automaton::concatenation (Automaton::integerNumber(), new Automaton::SymbolMatchingRule ('.')),
                                                       Automaton::repetition (Automaton::symbolRange ('0', '9'))));
}

void Scanner::addStringRule (int kind, unsigned int quote, unsigned int escape)
{
    automaton.addFallbackRule (kind, Automaton::quotedString (quote, escape));
}

void Scanner::addIdentifierRule (int kind)
{
    automaton.addFallbackRule (kind, Automaton::concatenation (Automaton::letter(), Automaton::repetition (Automaton::letterOrDigit())));
}

int Scanner::scan (TextSource* source, juce::String& text) const
{
    if (source == nullptr)
    {
        text = juce::String();
        return automaton.getErrorKind();
    }

    thread_local Automaton::Lexeme lexeme;
    const int kind = automaton.scan (*source, lexeme);

    if (lexeme.empty())
    {
        text = juce::String();
        return kind;
    }

    // Every symbol was read from a string, so it is a valid code point.
    lexeme.push_back (0);
    text = juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (lexeme.data())));
    lexeme.pop_back();
    return kind;
}
} // namespace lube
