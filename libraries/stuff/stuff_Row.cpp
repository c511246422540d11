#include <stuff/stuff_Row.h>

#include <stuff/stuff_Rows.h>

namespace stuff
{
namespace
{
using WillChange = core::UnaryNotification<Row, RowListener, &RowListener::rowWillChange, lube::Id>;
using Changed = core::BinaryNotification<Row, RowListener, &RowListener::rowChanged, lube::Id, const lube::Value&>;
}

Row::Row (Rows* ownerToUse) : rows (ownerToUse) {}

Row::~Row() = default;

const juce::String& Row::getClassName() const
{
    static const juce::String name ("Row");
    return name;
}

const lube::Value& Row::getEmptyValue()
{
    static const lube::Value empty;
    return empty;
}

uint32_t Row::getFlags() const
{
    return 0x40u | (isPlayed() ? 0x20u : 0u);
}

juce::String Row::describeValues (const std::vector<lube::Id>& columns) const
{
    juce::StringArray texts;
    for (size_t i = 0; i < columns.size(); ++i)
        texts.add (getValue (getColumnIdAt ((int) i)).serialize());
    return texts.joinIntoString (" | ");
}

bool Row::setValue (lube::Id column, const lube::Value& value)
{
    listeners.notify (this, WillChange (column));

    if (! storeValue (column, value))
        return false;

    listeners.notify (this, Changed (column, value));

    if (rows != nullptr)
        rows->rowChanged (this, column);

    return true;
}

void Row::notifyChanged (lube::Id column, const lube::Value& value)
{
    listeners.notify (this, Changed (column, value));

    if (rows != nullptr)
        rows->rowChanged (this, column);
}

int Row::getColumnCount() const
{
    return rows != nullptr ? rows->getColumns().getNumColumns() : 0;
}

bool Row::hasColumn (lube::Id column) const
{
    return rows != nullptr && rows->getColumns().contains (column);
}

lube::Id Row::getColumnIdAt (int index) const
{
    return rows != nullptr ? rows->getColumns().getColumnId (index) : lube::Id();
}

const lube::Value& Row::getColumnPrototype (lube::Id column) const
{
    return rows != nullptr ? rows->getColumns().getPrototype (column) : getEmptyValue();
}

bool rowMatches (const Row& row, const lube::IdSelection& ids)
{
    return ids.contains (row.getId());
}
}
