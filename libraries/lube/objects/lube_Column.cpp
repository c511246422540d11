#include <lube/objects/lube_Column.h>

namespace lube
{
Column::Column (Id columnId, const Value& prototypeValue) : id (columnId), prototype (prototypeValue) {}

Column::~Column() = default;
}
