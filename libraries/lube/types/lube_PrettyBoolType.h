#pragma once

#include <lube/types/lube_BoolType.h>

namespace lube
{
/** A boolean shown as a check box; display text "true" or "false". Its
    editor and painting come with the editors of the value types. */
class PrettyBoolType : public BoolType
{
    LUBE_DECLARE_TYPE_INSTANCE (PrettyBoolType)

protected:
    PrettyBoolType() = default;
};
}
