#pragma once

// Token rules compiled into an automaton that finds the longest token at the
// front of a symbol source.
//
// Rules are trees (symbols, symbol ranges, the empty text, alternation,
// concatenation, repetition) with the token kind their matches yield, kept in
// two ordered groups. Before the first scan after a change the rules are
// built into a non-deterministic automaton by the Thompson construction; the
// ordered state sets that simulating it produces are then tabulated once as
// a deterministic automaton over symbol classes, so a scan is one table step
// per symbol and reads no mutable state (concurrent scans are safe as long as
// no rule is added meanwhile). Ties between rules that accept the same
// longest text go to the first group, and within a group to the rule added
// first.

#include <core/core_Clonable.h>
#include <core/core_Source.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lube
{
class Automaton
{
public:
    using Symbol = unsigned int;
    using Lexeme = std::vector<Symbol>;

    /** The kind whose matches are dropped without a token (white space). */
    static constexpr int skipKind = std::numeric_limits<int32_t>::min();

    /** The largest symbol the complements reach. */
    static constexpr Symbol maxSymbol = std::numeric_limits<Symbol>::max();

    struct State;
    struct Fragment
    {
        State* start = nullptr;
        std::vector<State**> exits;
    };
    using FragmentStack = std::vector<Fragment>;

    //==============================================================================
    // Rules

    struct Rule : core::Clonable<Rule>
    {
        /** Adds the rule's states to the automaton's store and pushes its fragment. */
        virtual void build (Automaton& automaton, FragmentStack& stack) const = 0;
    };

    struct SymbolMatchingRule : Rule
    {
        explicit SymbolMatchingRule (Symbol s) : symbol (s) {}
        Rule* clone() const override { return new SymbolMatchingRule (symbol); }
        void build (Automaton&, FragmentStack&) const override;
        Symbol symbol;
    };

    /** Any one symbol from low to high inclusive. */
    struct SymbolRangeRule : Rule
    {
        SymbolRangeRule (Symbol l, Symbol h) : low (l), high (h) {}
        Rule* clone() const override { return new SymbolRangeRule (low, high); }
        void build (Automaton&, FragmentStack&) const override;
        Symbol low, high;
    };

    struct EmptyRule : Rule
    {
        Rule* clone() const override { return new EmptyRule(); }
        void build (Automaton&, FragmentStack&) const override;
    };

    struct UnaryRule : Rule
    {
        explicit UnaryRule (Rule* c) : child (c) {}
        std::unique_ptr<Rule> child;
    };

    struct RepetitionRule : UnaryRule
    {
        using UnaryRule::UnaryRule;
        Rule* clone() const override { return new RepetitionRule (child->clone()); }
        void build (Automaton&, FragmentStack&) const override;
    };

    struct BinaryRule : Rule
    {
        BinaryRule (Rule* a, Rule* b) : first (a), second (b) {}
        std::unique_ptr<Rule> first, second;
    };

    struct AlternationRule : BinaryRule
    {
        using BinaryRule::BinaryRule;
        Rule* clone() const override { return new AlternationRule (first->clone(), second->clone()); }
        void build (Automaton&, FragmentStack&) const override;
    };

    struct ConcatenationRule : BinaryRule
    {
        using BinaryRule::BinaryRule;
        Rule* clone() const override { return new ConcatenationRule (first->clone(), second->clone()); }
        void build (Automaton&, FragmentStack&) const override;
    };

    struct TokenRule : Rule
    {
        TokenRule (int k, Rule* r) : kind (k), rule (r) {}
        TokenRule (const TokenRule& other) : kind (other.kind), rule (other.rule->clone()) {}
        TokenRule& operator= (const TokenRule& other)
        {
            if (this != &other)
            {
                kind = other.kind;
                rule.reset (other.rule->clone());
            }
            return *this;
        }
        TokenRule (TokenRule&&) noexcept = default;
        TokenRule& operator= (TokenRule&&) noexcept = default;

        Rule* clone() const override { return new TokenRule (*this); }
        void build (Automaton&, FragmentStack&) const override;
        int kind;
        std::unique_ptr<Rule> rule;
    };

    //==============================================================================
    // Rule builders; each returns a new rule that the caller owns. Texts are
    // ASCII, each character one symbol.

    /** Any one symbol from low to high inclusive. */
    static Rule* symbolRange (Symbol low, Symbol high);
    /** Any one character of the text. */
    static Rule* anyOf (const std::string& text);
    /** The text itself (not empty). */
    static Rule* literal (const std::string& text);
    /** The rule or the empty text. */
    static Rule* optional (Rule* rule);
    /** Any one symbol other than a and b (every code point, not only 0 to 255). */
    static Rule* anyExcept (Symbol a, Symbol b);
    /** One ASCII letter. */
    static Rule* letter();
    /** One ASCII letter or digit. */
    static Rule* letterOrDigit();
    /** "0", or an optional "-", a digit 1 to 9 and any number of digits. */
    static Rule* integerNumber();
    /** The quote, any number of parts (any symbol but the quote and the escape,
        the escape and the quote, two escapes), then the quote. */
    static Rule* quotedString (Symbol quote, Symbol escape);

    static Rule* concatenation (Rule* a, Rule* b) { return new ConcatenationRule (a, b); }
    static Rule* alternation (Rule* a, Rule* b) { return new AlternationRule (a, b); }
    static Rule* repetition (Rule* r) { return new RepetitionRule (r); }

    //==============================================================================
    // States of the non-deterministic automaton

    struct StateSet;

    struct State
    {
        virtual ~State() = default;
        virtual void collectExits (std::vector<State**>&) {}
        virtual void unmark() { mark = -1; }
        virtual bool matches (Symbol) const { return false; }
        virtual void advance (StateSet&, int) {}
        virtual bool getToken (int&) const { return false; }
        virtual void close (StateSet& set, int setNumber);

        int32_t mark = -1;
    };

    /** A state with one way out. */
    struct SingleExitState : State
    {
        void collectExits (std::vector<State**>& exits) override;
        void unmark() override;
        State* next = nullptr;
    };

    struct EmptyState : SingleExitState
    {
        void close (StateSet& set, int setNumber) override;
    };

    struct SymbolMatchingState : SingleExitState
    {
        explicit SymbolMatchingState (Symbol s) : symbol (s) {}
        bool matches (Symbol c) const override { return c == symbol; }
        void advance (StateSet& set, int setNumber) override;
        Symbol symbol;
    };

    struct SymbolRangeState : SymbolMatchingState
    {
        SymbolRangeState (Symbol l, Symbol h) : SymbolMatchingState (l), high (h) {}
        bool matches (Symbol c) const override { return c >= symbol && c <= high; }
        Symbol high;
    };

    struct ForkingState : State
    {
        void collectExits (std::vector<State**>& exits) override;
        void unmark() override;
        void close (StateSet& set, int setNumber) override;
        State* first = nullptr;
        State* second = nullptr;
    };

    struct TokenState : State
    {
        explicit TokenState (int k) : kind (k) {}
        bool getToken (int& k) const override
        {
            k = kind;
            return true;
        }
        int kind;
    };

    /** An ordered list of symbol-matching and token states. */
    struct StateSet
    {
        std::vector<State*> states;
    };

    //==============================================================================

    Automaton (int endKind, int errorKind);
    ~Automaton();

    Automaton (const Automaton&) = delete;
    Automaton& operator= (const Automaton&) = delete;

    /** Appends a token rule to the first group; takes the rule. */
    void addRule (int kind, Rule* rule);
    /** Appends a token rule to the second group; takes the rule. */
    void addFallbackRule (int kind, Rule* rule);
    /** addRule with the skip kind. */
    void addSkipRule (Rule* rule) { addRule (skipKind, rule); }

    /** Scans the longest token at the front of the source; the lexeme receives
        its symbols. Returns its kind, the end kind when nothing remains, or the
        error kind (the lexeme then holds the rest of the input). */
    int scan (core::Source<Symbol>& source, Lexeme& lexeme) const;

    /** Removes every rule and state. */
    void clear();

    int getEndKind() const noexcept { return endKind; }
    int getErrorKind() const noexcept { return errorKind; }

    /** Adds a state to the store; the automaton owns it. */
    template <class S, class... Args>
    S* makeState (Args&&... args)
    {
        auto* s = new S (std::forward<Args> (args)...);
        store.emplace_back (s);
        return s;
    }

private:
    struct Table;

    void buildIfNeeded() const;
    void build() const;

    mutable State* root = nullptr;
    int errorKind;
    int endKind;
    std::vector<TokenRule> rules;
    std::vector<TokenRule> fallbackRules;
    mutable std::vector<std::unique_ptr<State>> store;

    mutable std::unique_ptr<Table> table;
    mutable std::atomic<bool> built { false };
    mutable std::mutex buildLock;
};
} // namespace lube
