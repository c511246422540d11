#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The int16_t number type. */
class Int16Type : public IntegralType<int16_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (Int16Type)

protected:
    Int16Type() = default;
};
}
