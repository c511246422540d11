#include <stuff/stuff_QueryScanner.h>

namespace stuff
{
QueryScanner::QueryScanner()
{
    addRule (QueryTokens::OpenParenthesis, "(");
    addRule (QueryTokens::CloseParenthesis, ")");
    addRule (QueryTokens::OpenDoubleBrace, "{{");
    addRule (QueryTokens::CloseDoubleBrace, "}}");
    addRule (QueryTokens::OpenDoubleBracket, "[[");
    addRule (QueryTokens::CloseDoubleBracket, "]]");
    addRule (QueryTokens::Exclamation, "!");
    addRule (QueryTokens::Ampersand, "&");
    addRule (QueryTokens::Bar, "|");
    addRule (QueryTokens::Colon, ":");
    addRule (QueryTokens::Caret, "^");
    addRule (QueryTokens::Tilde, "~");
    addRule (QueryTokens::Dollar, "$");
    addRule (QueryTokens::In, "in");
    addRule (QueryTokens::Out, "out");
    addRule (QueryTokens::All, "all");
    addRule (QueryTokens::None, "none");
}

QueryScanner& QueryScanner::getInstance()
{
    // Made once under the runtime's lock for function statics; afterwards
    // only read.
    static QueryScanner instance;
    return instance;
}
}
