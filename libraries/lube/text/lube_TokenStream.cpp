#include <lube/text/lube_TokenStream.h>

namespace lube
{
TokenStream::TokenStream (TextSource* source, const Scanner* scanner)
    : internals (new TokenStreamInternals (source, scanner))
{
}

int TokenStream::peek (int n)
{
    n = std::max (1, n);
    auto& q = internals->queue;
    while ((int) q.size() < n)
    {
        juce::String text;
        const int kind = internals->scanner->scan (internals->source, text);
        q.emplace_back (kind, std::move (text));
    }
    return q[(size_t) (n - 1)].first;
}

int TokenStream::next (juce::String& text)
{
    auto& q = internals->queue;
    if (q.empty())
        return internals->scanner->scan (internals->source, text);

    const int kind = q.front().first;
    text = std::move (q.front().second);
    q.pop_front();
    return kind;
}

int TokenStream::next()
{
    juce::String ignored;
    return next (ignored);
}

bool TokenStream::accept (int kind)
{
    if (peek (1) != kind)
        return false;
    next();
    return true;
}
} // namespace lube
