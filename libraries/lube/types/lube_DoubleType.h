#pragma once

#include <lube/types/lube_NumericType.h>

namespace lube
{
/** The double number type. */
class DoubleType : public NumericType<double>
{
    LUBE_DECLARE_TYPE_INSTANCE (DoubleType)

protected:
    DoubleType() = default;
};
}
