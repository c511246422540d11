#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The int8_t number type. */
class Int8Type : public IntegralType<int8_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (Int8Type)

protected:
    Int8Type() = default;
};
}
