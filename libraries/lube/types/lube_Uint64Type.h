#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The uint64_t number type. */
class Uint64Type : public IntegralType<uint64_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (Uint64Type)

protected:
    Uint64Type() = default;
};
}
