#include "control_ControlScanner.h"

namespace control
{
ControlScanner::ControlScanner()
    : lube::Scanner (End, Error)
{
    addSkipRule (" \t\n");
    addRule (Dot, ".");
    addRule (At, "@");
    addRule (Star, "*");
    addRule (Tilde, "~");
    addRule (Quote, "\"");
    addRule (OpenParen, "(");
    addRule (CloseParen, ")");
    addRule (OpenBracket, "[");
    addRule (CloseBracket, "]");
    addRule (OpenBrace, "{");
    addRule (CloseBrace, "}");
    addRule (DotBrace, ".{");
    addRule (DotBracket, ".[");
    addRule (DotEquals, ".=");
    addRule (EqualsEquals, "==");
    addRule (NilKeyword, "nil");
    addRule (AppKeyword, "app");
    addRule (CatKeyword, "cat");
    addRule (CmdKeyword, "cmd");
    addRule (ModKeyword, "mod");
    addRule (FamKeyword, "fam");
    addRule (DevKeyword, "dev");
    addRule (GrpKeyword, "grp");
    addRule (CtlKeyword, "ctl");
    addRule (TrueKeyword, "true");
    addRule (FalseKeyword, "false");
    addRule (ThKeyword, "th");
    addRule (Minus, "-");
    addRule (Comma, ",");
    addIntegerRule (IntegerNumber);
    addHexNumberRule (HexNumber);
    addDecimalNumberRule (DecimalNumber);
    addIdentifierRule (Identifier);
}

ControlScanner& ControlScanner::getInstance()
{
    // Built on first use; the function-local static is initialised under the
    // runtime's own lock and destroyed at exit.
    static ControlScanner scanner;
    return scanner;
}

juce::CriticalSection& ControlScanner::getLock()
{
    static juce::CriticalSection lock;
    return lock;
}

bool accept (lube::TokenStream& stream, int kind)
{
    if (stream.peek (1) != kind)
        return false;
    juce::String text;
    stream.next (text);
    return true;
}

bool accept (lube::TokenStream& stream, int kind, juce::String& text)
{
    if (stream.peek (1) != kind)
        return false;
    stream.next (text);
    return true;
}

bool acceptSignedNumber (lube::TokenStream& stream, int kindA, int kindB, juce::String& text)
{
    auto isNumber = [&] (int k) { return k == kindA || k == kindB; };

    if (stream.peek (1) == ControlScanner::Minus)
    {
        if (! isNumber (stream.peek (2)))
            return false;
        juce::String sign, digits;
        stream.next (sign);
        stream.next (digits);
        text = digits.startsWithChar ('-') ? digits.substring (1) : "-" + digits;
        return true;
    }

    if (! isNumber (stream.peek (1)))
        return false;
    stream.next (text);
    return true;
}
}
