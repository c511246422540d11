#include <lube/objects/lube_Columns.h>

#include <core/core_Dictionary.h>

namespace lube
{
struct Columns::Impl
{
    explicit Impl (Columns& o) : owner (o) {}

    Columns& owner;
    core::Dictionary<Column, Id> columns { 64, Id() };
};

Columns::Columns() : impl (std::make_unique<Impl> (*this)) {}

Columns::~Columns() = default;

void Columns::add (Id id, const Value& prototype)
{
    impl->columns.add (id, new Column (id, prototype));
}

int Columns::getNumColumns() const
{
    return impl->columns.size();
}

core::Ref<Column> Columns::getColumn (int index) const
{
    return impl->columns.getAt (index);
}

Id Columns::getColumnId (int index) const
{
    auto column = impl->columns.getAt (index);
    return column != nullptr ? column->getId() : Id();
}

void Columns::getIds (std::vector<Id>& out) const
{
    out.clear();
    out.reserve ((size_t) impl->columns.size());
    for (int i = 0; i < impl->columns.size(); ++i)
        out.push_back (impl->columns.getAt (i)->getId());
}

bool Columns::contains (Id id) const
{
    return impl->columns.contains (id);
}

const Value& Columns::getPrototype (Id id) const
{
    const auto& byKey = impl->columns.getEntriesByKey();
    if (auto it = byKey.find (id); it != byKey.end())
        return it->second->getPrototype();

    static const Value none;
    return none;
}

void Columns::setColumnFlag (Id id, bool flag)
{
    const auto& byKey = impl->columns.getEntriesByKey();
    if (auto it = byKey.find (id); it != byKey.end())
        it->second->setFlag (flag);
}

void Columns::clear()
{
    impl->columns.clear();
}
}
