#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The int64_t number type. */
class Int64Type : public IntegralType<int64_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (Int64Type)

protected:
    Int64Type() = default;
};
}
