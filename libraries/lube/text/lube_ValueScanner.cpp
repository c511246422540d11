#include <lube/text/lube_ValueScanner.h>

namespace lube
{
ValueScanner::ValueScanner() : Scanner (End, Error)
{
    // Carriage returns are skipped too, so that CRLF texts scan like LF texts.
    addSkipRule (" \t\n\r");

    static const char* const literals[] = {
        ",", "`", "#", "@", ";", "=", "[", "]", "{", "}", ".[", ".]", ".{", ".}", "@[", "@]", "@{", "@}",
    };
    for (int i = 0; i < (int) std::size (literals); ++i)
        addRule (Comma + i, literals[i]);

    addRule (HashOpenBracket, "#[");
    addRule (HashCloseBracket, "#]");
    addRule (HashOpenBrace, "#{");
    addRule (HashCloseBrace, "#}");
    addRule (PercentOpenBracket, "%[");
    addRule (PercentCloseBracket, "%]");
    addRule (PercentOpenBrace, "%{");
    addRule (PercentCloseBrace, "%}");

    static const char* const operators[] = {
        "!=", "==", ">", ">=", "<", "<=", "*=", "*^", "*/", "*$", "**", "*.", "*~", "_", "-", "n", "past", "now", "next",
    };
    for (int i = 0; i < (int) std::size (operators); ++i)
        addRule (NotEqual + i, operators[i]);

    addWordsRule (Years, { "Y", "years", "year" });
    addWordsRule (Months, { "M", "months", "month" });
    addWordsRule (Weeks, { "W", "weeks", "week" });
    addWordsRule (Days, { "D", "days", "day" });
    addWordsRule (Hours, { "h", "hours", "hour" });
    addWordsRule (Minutes, { "m", "minutes", "minute" });
    addWordsRule (Seconds, { "s", "seconds", "second" });
    addWordsRule (Milliseconds, { "ms", "milliseconds", "millisecond" });

    addRule (True, "true");
    addRule (False, "false");
    addIntegerRule (IntegerNumber);
    addHexNumberRule (HexNumber);
    addDecimalNumberRule (DecimalNumber);
    addStringRule (String, '"', '\\');
    addIdentifierRule (Identifier);
}

ValueScanner& ValueScanner::getInstance()
{
    // Initialised once under the runtime's lock, destroyed at exit. Scanning
    // reads the compiled table only, so concurrent scans are safe.
    static ValueScanner instance;
    return instance;
}
} // namespace lube
