#include <stuff/stuff_Query.h>

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Row.h>
#include <stuff/stuff_Rows.h>

#include <algorithm>
#include <vector>

namespace stuff
{
Query::Query (const Query& other) : lube::Object (other), core::Clonable<Query> (other), lube::Serializable (other) {}

Query::~Query() = default;

const juce::String& Query::getClassName() const
{
    static const juce::String name ("Query");
    return name;
}

const Query& Query::getInvalidQuery()
{
    // Never reference counted: nobody takes a Ref to it.
    static const InvalidQuery shared;
    return shared;
}

void Query::select (const Rows* rows, lube::IndexFilter& filter) const
{
    if (rows == nullptr)
        return;

    // Every query starts from all rows of the list.
    filter.clear();
    filter.setSize (rows->getSize());

    if (isValidImpl())
        doSelect (rows, filter);
    else
        getInvalidQuery().doSelect (rows, filter);
}

juce::String Query::serialize() const
{
    juce::String text;
    if (isValidImpl())
        toString (text);
    else
        getInvalidQuery().toString (text);
    return text;
}

//==============================================================================
IdSelectionQuery::IdSelectionQuery (const lube::IdSelection& selection) : ids (selection) {}

IdSelectionQuery::IdSelectionQuery (const IdSelectionQuery& other) : lube::Object (other), Query (other), ids (other.ids) {}

void IdSelectionQuery::toString (juce::String& text) const
{
    text = "@ in " + ids.serialize();
}

void IdSelectionQuery::doSelect (const Rows* rows, lube::IndexFilter& filter) const
{
    // The kept rows are collected first and every other row is then hidden
    // in one step: hiding row by row costs a search of the filter's ranges
    // for each row. The count is read again for each row: the list is the
    // authority.
    lube::IndexSelection kept (rows->getSize());
    const auto size = rows->getSize().get();
    if (dynamic_cast<const NodeRows*> (rows) != nullptr && (int64_t) ids.getNumIds() * 8 < size)
    {
        // A node's own list finds an id by its hash index: a few ids out of
        // many rows (one track added to a list at a time) need not walk them all.
        std::vector<int64_t> found;
        found.reserve ((size_t) ids.getNumIds());
        for (const auto id : ids.getIds())
            if (const auto index = rows->indexOfId (id); index.get() >= 0 && index.get() < size)
                if (auto row = rows->getRow (index); row != nullptr && row->getId() == id)
                    found.push_back (index.get());
        std::sort (found.begin(), found.end());
        for (const auto i : found)
            kept.add (i);
    }
    else
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
        {
            auto row = rows->getRow (i);
            if (row != nullptr && ids.contains (row->getId()))
                kept.add (i);
        }

    lube::IndexFilter others (rows->getSize());
    others.setSelection (kept);
    filter.addSelection (others);
}
}
