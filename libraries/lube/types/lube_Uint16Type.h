#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The uint16_t number type. */
class Uint16Type : public IntegralType<uint16_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (Uint16Type)

protected:
    Uint16Type() = default;
};
}
