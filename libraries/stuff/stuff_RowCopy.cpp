#include <stuff/stuff_RowCopy.h>

#include <stuff/stuff_Row.h>
#include <stuff/stuff_Rows.h>

namespace stuff
{
void RowCopy::copy (Row& target, const Row& source)
{
    if (source.getRows() == nullptr || target.getRows() == nullptr)
        return;

    const auto& columns = source.getRows()->getColumns();
    for (int i = 0; i < columns.getNumColumns(); ++i)
    {
        const auto id = columns.getColumnId (i);
        if (target.hasColumn (id))
            target.setValue (id, source.getValue (id));
    }
}
}
