#pragma once

// A source of symbols that allows pushing symbols back.

#include <vector>

namespace core
{
template <class Symbol>
struct Source
{
    virtual ~Source() = default;

    /** The next symbol of the underlying input. */
    virtual Symbol next() = 0;

    /** True while the underlying input has symbols left. */
    virtual bool hasMore() const = 0;

    /** The most recently pushed-back symbol, else the next one of the input. */
    Symbol read()
    {
        if (! pushedBack.empty())
        {
            auto s = pushedBack.back();
            pushedBack.pop_back();
            return s;
        }
        return next();
    }

    /** Pushes a symbol back; the next read gives it again. */
    void unread (Symbol s) { pushedBack.push_back (s); }

    /** True while a symbol remains (pushed back or in the input). */
    bool remains() const { return ! pushedBack.empty() || hasMore(); }

protected:
    std::vector<Symbol> pushedBack;
};
} // namespace core
