#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The uint8_t number type. */
class Uint8Type : public IntegralType<uint8_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (Uint8Type)

protected:
    Uint8Type() = default;
};
}
