#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The int32_t number type. */
class Int32Type : public IntegralType<int32_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (Int32Type)

protected:
    Int32Type() = default;
};
}
