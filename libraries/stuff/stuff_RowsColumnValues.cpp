#include <stuff/stuff_RowsColumnValues.h>

#include <utility>

#include <lube/objects/lube_PropertyNames.h>

namespace stuff
{
RowsColumnValueReader::RowsColumnValueReader() = default;

std::pair<lube::Value, bool> RowsColumnValueReader::read (const Rows* source, lube::Id id)
{
    if (source == nullptr || ! id.isValid() || ! source->getColumns().contains (id))
        return { lube::Value(), false };

    const auto& prototype = source->getColumns().getPrototype (id);
    const auto size = source->getSize().get();
    if (size <= 0)
        return { prototype, false };

    bool canEdit = true;
    for (int64_t i = 0; i < size && canEdit; ++i)
        if (auto row = source->getRow (lube::Index (i)); row == nullptr || ! row->isEditable() || ! row->isColumnEditable (id))
            canEdit = false;

    const auto first = source->getRow (lube::Index (0));
    lube::Value result = first != nullptr ? first->getValue (id) : prototype;
    if (size > 1 && result.isComparable() && result != prototype)
    {
        for (int64_t i = 1; i < size; ++i)
        {
            const auto row = source->getRow (lube::Index (i));
            if (row == nullptr || row->getValue (id) != result)
            {
                result = prototype;
                break;
            }
        }
    }
    return { result, canEdit };
}

void RowsColumnValueReader::process()
{
    const auto source = rows.getReference();
    const auto [v, canEdit] = read (source.get(), lube::getPropertyId (column.getValue()));
    value.setValue (v);
    editable.setValue (canEdit);
}

RowsColumnValueWriter::RowsColumnValueWriter() = default;

int RowsColumnValueWriter::write (Rows& target, lube::Id id, const lube::Value& v)
{
    const auto size = target.getSize().get();
    if (size <= 0 || v.isVoid() || ! id.isValid())
        return 0;

    int count = 0;
    target.beginUpdate();
    for (int64_t i = 0; i < size; ++i)
        if (auto row = target.getRow (lube::Index (i)); row != nullptr && row->isEditable() && row->isColumnEditable (id))
            if (row->setValue (id, v))
                ++count;
    target.endUpdate();
    return count;
}

void RowsColumnValueWriter::portChanged (pipes::ConnectionPortBase* port)
{
    if (port == &value)
        valueCame = true;
    pipes::Filter::portChanged (port);
}

void RowsColumnValueWriter::process()
{
    const bool fresh = std::exchange (valueCame, false);
    if (! fresh || ! active.getValue())
        return;
    const auto v = value.getValue();
    const auto id = lube::getPropertyId (column.getValue());
    auto target = rows.getReference();
    if (v.isVoid() || ! id.isValid() || target == nullptr)
        return;
    ++passes;
    write (*target, id, v);
}
}
