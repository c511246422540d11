#include <lube/text/lube_Automaton.h>

#include <algorithm>
#include <map>

namespace lube
{
//==============================================================================
// Building the rules' states

void Automaton::SymbolMatchingRule::build (Automaton& a, FragmentStack& stack) const
{
    auto* s = a.makeState<SymbolMatchingState> (symbol);
    stack.push_back ({ s, { &s->next } });
}

void Automaton::SymbolRangeRule::build (Automaton& a, FragmentStack& stack) const
{
    auto* s = a.makeState<SymbolRangeState> (low, high);
    stack.push_back ({ s, { &s->next } });
}

void Automaton::EmptyRule::build (Automaton& a, FragmentStack& stack) const
{
    auto* s = a.makeState<EmptyState>();
    stack.push_back ({ s, { &s->next } });
}

void Automaton::ConcatenationRule::build (Automaton& a, FragmentStack& stack) const
{
    first->build (a, stack);
    second->build (a, stack);
    auto b = std::move (stack.back());
    stack.pop_back();
    auto& top = stack.back();
    for (auto* exit : top.exits)
        *exit = b.start;
    top.exits = std::move (b.exits);
}

void Automaton::AlternationRule::build (Automaton& a, FragmentStack& stack) const
{
    first->build (a, stack);
    second->build (a, stack);
    auto b = std::move (stack.back());
    stack.pop_back();
    auto& top = stack.back();
    auto* fork = a.makeState<ForkingState>();
    fork->first = top.start;
    fork->second = b.start;
    top.start = fork;
    top.exits.insert (top.exits.end(), b.exits.begin(), b.exits.end());
}

void Automaton::RepetitionRule::build (Automaton& a, FragmentStack& stack) const
{
    child->build (a, stack);
    auto& top = stack.back();
    auto* fork = a.makeState<ForkingState>();
    fork->first = top.start;
    for (auto* exit : top.exits)
        *exit = fork;
    top.start = fork;
    top.exits.assign (1, &fork->second);
}

void Automaton::TokenRule::build (Automaton& a, FragmentStack& stack) const
{
    rule->build (a, stack);
    auto* token = a.makeState<TokenState> (kind);
    auto& top = stack.back();
    for (auto* exit : top.exits)
        *exit = token;
    top.exits.clear();
}

//==============================================================================
// States

void Automaton::State::close (StateSet& set, int)
{
    set.states.push_back (this);
}

namespace
{
    void closeInto (Automaton::State* s, Automaton::StateSet& set, int setNumber)
    {
        if (s != nullptr && s->mark != setNumber)
        {
            s->mark = setNumber;
            s->close (set, setNumber);
        }
    }
} // namespace

void Automaton::SingleExitState::collectExits (std::vector<State**>& exits)
{
    if (next == nullptr)
        exits.push_back (&next);
}

void Automaton::SingleExitState::unmark()
{
    if (mark != -1)
    {
        mark = -1;
        if (next != nullptr)
            next->unmark();
    }
}

void Automaton::EmptyState::close (StateSet& set, int setNumber)
{
    closeInto (next, set, setNumber);
}

void Automaton::SymbolMatchingState::advance (StateSet& set, int setNumber)
{
    closeInto (next, set, setNumber);
}

void Automaton::ForkingState::collectExits (std::vector<State**>& exits)
{
    for (auto** branch : { &first, &second })
    {
        if (*branch == nullptr)
            exits.push_back (branch);
        else
            (*branch)->collectExits (exits);
    }
}

void Automaton::ForkingState::unmark()
{
    if (mark != -1)
    {
        mark = -1;
        if (first != nullptr)
            first->unmark();
        if (second != nullptr)
            second->unmark();
    }
}

void Automaton::ForkingState::close (StateSet& set, int setNumber)
{
    closeInto (first, set, setNumber);
    closeInto (second, set, setNumber);
}

//==============================================================================
// Rule builders

Automaton::Rule* Automaton::symbolRange (Symbol low, Symbol high)
{
    if (low == high)
        return new SymbolMatchingRule (low);
    return new SymbolRangeRule (low, high);
}

Automaton::Rule* Automaton::anyOf (const std::string& text)
{
    Rule* rule = nullptr;
    for (const char symbol : text)
    {
        const auto c = static_cast<unsigned char> (symbol);
        rule = rule == nullptr ? static_cast<Rule*> (new SymbolMatchingRule (c)) : new AlternationRule (rule, new SymbolMatchingRule (c));
    }
    return rule != nullptr ? rule : new EmptyRule();
}

Automaton::Rule* Automaton::literal (const std::string& text)
{
    Rule* rule = nullptr;
    for (const char symbol : text)
    {
        const auto c = static_cast<unsigned char> (symbol);
        rule = rule == nullptr ? static_cast<Rule*> (new SymbolMatchingRule (c)) : new ConcatenationRule (rule, new SymbolMatchingRule (c));
    }
    return rule != nullptr ? rule : new EmptyRule();
}

Automaton::Rule* Automaton::optional (Rule* rule)
{
    return new AlternationRule (rule, new EmptyRule());
}

Automaton::Rule* Automaton::anyExcept (Symbol a, Symbol b)
{
    const auto lo = std::min (a, b);
    const auto hi = std::max (a, b);
    Rule* rule = nullptr;
    auto addRange = [&rule] (Symbol from, Symbol to) {
        auto* r = symbolRange (from, to);
        rule = rule == nullptr ? r : new AlternationRule (rule, r);
    };

    if (lo > 0)
        addRange (0, lo - 1);
    if (hi > lo + 1)
        addRange (lo + 1, hi - 1);
    if (hi < maxSymbol)
        addRange (hi + 1, maxSymbol);
    return rule;
}

Automaton::Rule* Automaton::letter()
{
    return new AlternationRule (symbolRange ('a', 'z'), symbolRange ('A', 'Z'));
}

Automaton::Rule* Automaton::letterOrDigit()
{
    return new AlternationRule (letter(), symbolRange ('0', '9'));
}

Automaton::Rule* Automaton::integerNumber()
{
    auto* nonZero = new ConcatenationRule (new ConcatenationRule (optional (new SymbolMatchingRule ('-')), symbolRange ('1', '9')),
                                           new RepetitionRule (symbolRange ('0', '9')));
    return new AlternationRule (new SymbolMatchingRule ('0'), nonZero);
}

Automaton::Rule* Automaton::quotedString (Symbol quote, Symbol escape)
{
    auto* part = new AlternationRule (new AlternationRule (anyExcept (quote, escape),
                                                           new ConcatenationRule (new SymbolMatchingRule (escape), new SymbolMatchingRule (quote))),
                                      new ConcatenationRule (new SymbolMatchingRule (escape), new SymbolMatchingRule (escape)));
    return new ConcatenationRule (new ConcatenationRule (new SymbolMatchingRule (quote), new RepetitionRule (part)),
                                  new SymbolMatchingRule (quote));
}

//==============================================================================
// The deterministic table: each entry is one ordered state set of the
// simulation; a step on a symbol class leads to the set that the simulation
// builds from it. The first token state of a set gives its kind.

struct Automaton::Table
{
    static constexpr int dead = 0;

    std::vector<Symbol> classStarts; // class k covers [classStarts[k], classStarts[k + 1])
    uint16_t asciiClass[128] {};
    int numClasses = 0;
    std::vector<int32_t> next;       // state * numClasses + class
    std::vector<int32_t> kind;       // per state
    std::vector<bool> accepts;       // per state
    int start = dead;

    int classOf (Symbol c) const noexcept
    {
        if (c < 128)
            return asciiClass[c];
        auto it = std::upper_bound (classStarts.begin(), classStarts.end(), c);
        return (int) (it - classStarts.begin()) - 1;
    }

    int step (int state, Symbol c) const noexcept { return next[(size_t) state * (size_t) numClasses + (size_t) classOf (c)]; }
};

Automaton::Automaton (int end, int error) : errorKind (error), endKind (end)
{
    store.reserve (2048);
}

Automaton::~Automaton()
{
    clear();
}

void Automaton::addRule (int kind, Rule* rule)
{
    std::lock_guard<std::mutex> lock (buildLock);
    rules.emplace_back (kind, rule);
    root = nullptr;
    built.store (false, std::memory_order_release);
}

void Automaton::addFallbackRule (int kind, Rule* rule)
{
    std::lock_guard<std::mutex> lock (buildLock);
    fallbackRules.emplace_back (kind, rule);
    root = nullptr;
    built.store (false, std::memory_order_release);
}

void Automaton::clear()
{
    std::lock_guard<std::mutex> lock (buildLock);
    rules.clear();
    fallbackRules.clear();
    store.clear();
    table.reset();
    root = nullptr;
    built.store (false, std::memory_order_release);
}

void Automaton::buildIfNeeded() const
{
    if (built.load (std::memory_order_acquire))
        return;

    std::lock_guard<std::mutex> lock (buildLock);
    if (! built.load (std::memory_order_relaxed))
    {
        build();
        built.store (true, std::memory_order_release);
    }
}

void Automaton::build() const
{
    auto& self = const_cast<Automaton&> (*this);
    store.clear();
    table.reset();
    root = nullptr;

    FragmentStack stack;
    for (const auto& rule : rules)
        rule.build (self, stack);
    for (const auto& rule : fallbackRules)
        rule.build (self, stack);

    while (stack.size() >= 2)
    {
        auto b = std::move (stack.back());
        stack.pop_back();
        auto* fork = self.makeState<ForkingState>();
        fork->first = stack.back().start;
        fork->second = b.start;
        stack.back().start = fork;
    }

    if (stack.empty())
        return; // no rules: every scan is an error

    root = stack.back().start;

    // Symbol classes: every symbol state answers alike for all symbols of a class.
    std::vector<Symbol> starts { 0 };
    for (const auto& s : store)
    {
        if (auto* range = dynamic_cast<SymbolRangeState*> (s.get()))
        {
            starts.push_back (range->symbol);
            if (range->high < maxSymbol)
                starts.push_back (range->high + 1);
        }
        else if (auto* sym = dynamic_cast<SymbolMatchingState*> (s.get()))
        {
            starts.push_back (sym->symbol);
            if (sym->symbol < maxSymbol)
                starts.push_back (sym->symbol + 1);
        }
    }
    std::sort (starts.begin(), starts.end());
    starts.erase (std::unique (starts.begin(), starts.end()), starts.end());

    auto t = std::make_unique<Table>();
    t->classStarts = std::move (starts);
    t->numClasses = (int) t->classStarts.size();
    for (Symbol c = 0; c < 128; ++c)
    {
        auto it = std::upper_bound (t->classStarts.begin(), t->classStarts.end(), c);
        t->asciiClass[c] = (uint16_t) ((it - t->classStarts.begin()) - 1);
    }

    for (const auto& s : store)
        s->mark = -1;
    root->unmark();

    int setNumber = 0;
    std::map<std::vector<State*>, int> ids;
    std::vector<std::vector<State*>> sets;

    auto idOf = [&] (std::vector<State*>&& states) {
        auto [it, inserted] = ids.try_emplace (states, (int) sets.size());
        if (inserted)
        {
            int k = 0;
            bool found = false;
            for (auto* s : states)
                if (s->getToken (k))
                {
                    found = true;
                    break;
                }
            t->kind.push_back (found ? k : 0);
            t->accepts.push_back (found);
            sets.push_back (std::move (states));
        }
        return it->second;
    };

    idOf ({}); // the dead set

    StateSet startSet;
    root->mark = setNumber;
    root->close (startSet, setNumber);
    ++setNumber;
    t->start = idOf (std::move (startSet.states));

    for (size_t i = 0; i < sets.size(); ++i)
    {
        for (int k = 0; k < t->numClasses; ++k)
        {
            const auto symbol = t->classStarts[(size_t) k];
            StateSet nextSet;
            for (auto* s : sets[i])
                if (s->matches (symbol))
                    s->advance (nextSet, setNumber);
            ++setNumber;
            const int id = idOf (std::move (nextSet.states));
            t->next.push_back (id);
        }
    }

    table = std::move (t);
}

//==============================================================================
// Scanning

int Automaton::scan (core::Source<Symbol>& source, Lexeme& lexeme) const
{
    buildIfNeeded();
    lexeme.clear();

    const auto* t = table.get();
    if (t == nullptr)
        return errorKind;

    if (! source.remains())
        return endKind;

    auto failed = [&] {
        while (source.remains())
            lexeme.push_back (source.read());
        return errorKind;
    };

    int current = t->start;
    while (source.remains())
    {
        const auto c = source.read();
        const int previous = current;
        current = t->step (current, c);
        lexeme.push_back (c);

        if (current != Table::dead)
            continue;

        // The first symbol of the token matches no rule, or the text before
        // the failing symbol is no complete token: the rest is an error.
        if (lexeme.size() == 1 || ! t->accepts[(size_t) previous])
            return failed();

        source.unread (c);
        lexeme.pop_back();

        const int kind = t->kind[(size_t) previous];
        if (kind != skipKind)
            return kind;

        lexeme.clear();
        current = t->start;
    }

    if (current == Table::dead || ! t->accepts[(size_t) current])
        return errorKind;

    const int kind = t->kind[(size_t) current];
    if (kind != skipKind)
        return kind;

    lexeme.clear(); // trailing skipped text: the end carries no text
    return endKind;
}
} // namespace lube
