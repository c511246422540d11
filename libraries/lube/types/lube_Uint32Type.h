#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The uint32_t number type. */
class Uint32Type : public IntegralType<uint32_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (Uint32Type)

protected:
    Uint32Type() = default;
};
}
