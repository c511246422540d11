#include <stuff/stuff_Rows.h>

#include <stuff/stuff_NodeRows.h>

namespace stuff
{
Rows::~Rows() = default;

Node* Rows::getNode() const
{
    const auto* list = getNotifyingList (this);
    return list != nullptr ? list->getNode() : nullptr;
}

void Rows::rowChanged (Row*, lube::Id) {}

lube::Value Rows::getRowValue (lube::Index index, lube::Id column) const
{
    if (index.get() < 0 || index >= getSize())
        return Row::getEmptyValue();
    const auto row = getRow (index);
    return row != nullptr ? row->getValue (column) : Row::getEmptyValue();
}

bool Rows::setRowValue (lube::Index index, lube::Id column, const lube::Value& value)
{
    if (index.get() < 0 || index >= getSize())
        return false;
    const auto row = getRow (index);
    return row != nullptr && row->setValue (column, value);
}

void forEachSelected (const lube::IndexSelection& selection, const std::function<void (lube::Index)>& function)
{
    // By ranges: an empty selection means nothing here, never the identity.
    for (int64_t r = 0; r < selection.getNumRanges().get(); ++r)
    {
        lube::Index first, length;
        selection.getRange (r, first, length);
        for (int64_t i = 0; i < length.get(); ++i)
            function (first + i);
    }
}

void Rows::idsFromIndices (const lube::IndexSelection& selection, lube::IdSelection& out) const
{
    out.clear();
    const auto size = getSize();
    forEachSelected (selection, [&] (lube::Index i) {
        if (i >= lube::Index (0) && i < size)
            if (auto row = getRow (i))
                out.add (row->getId());
    });
}

void Rows::indicesFromIds (const lube::IdSelection& ids, lube::IndexSelection& out) const
{
    out.clear();
    out.setSize (getSize());
    for (int n = 0; n < ids.getNumIds(); ++n)
    {
        const auto index = indexOfId (ids.getId (n));
        if (index.isValid())
            out.add (index);
    }
}

void Rows::forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const
{
    const auto n = getSize().get();
    for (int64_t i = 0; i < n; ++i)
    {
        const auto row = getRow (i);
        visit (i, row != nullptr ? row->getValue (column) : Row::getEmptyValue());
    }
}

bool Rows::forEachRow (const std::function<void (int64_t, const Row*)>&) const
{
    return false;
}
}
