#pragma once

// A set of row identifiers: the items a user or a command picked, named by
// their 64-bit ids rather than by their position in a list.

#include <lube/selections/lube_Id.h>
#include <lube/objects/lube_Serializable.h>

#include <memory>
#include <vector>

namespace lube
{
/** A set of ids without a meaningful order; no id occurs twice.

    Text form: @{ @5, @17 } (the ids in iteration order); an empty selection
    is "@{  }". Changing a selection does not notify its listeners; owners
    announce changes themselves. */
class IdSelection : public Serializable
{
public:
    IdSelection();
    IdSelection (const IdSelection& other);
    explicit IdSelection (const std::vector<Id>& ids);
    ~IdSelection() override;

    IdSelection& operator= (const IdSelection& other);

    bool contains (Id id) const;
    bool isEmpty() const;
    int getNumIds() const;

    /** The n-th id in iteration order; n must lie in 0 .. getNumIds() - 1
        (outside it the null id is returned). */
    Id getId (int n) const;

    /** Every id, in iteration order. */
    std::vector<Id> getIds() const;

    /** Inserts one id; an id already present changes nothing. */
    void add (Id id);

    /** Union with another selection. */
    void addAll (const IdSelection& other);

    void clear();

    juce::String serialize() const override;

    /** Reads the text form. Text that does not begin with "@{" leaves the
        selection alone; after it the selection is emptied and, on a failure,
        keeps the ids read before it. */
    bool parse (TokenStream& stream) override;

    /** Reads a text with the shared value scanner. */
    bool parseText (const juce::String& text);

private:
    struct IdSet;
    std::unique_ptr<IdSet> ids;
};
}
