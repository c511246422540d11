#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The float number type. */
class FloatType : public NumericType<float>
{
    LUBE_DECLARE_TYPE_INSTANCE (FloatType)

protected:
    FloatType() = default;
};
}
