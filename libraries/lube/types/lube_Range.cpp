#include <lube/types/lube_Range.h>

namespace lube
{
const NumberRange& NumericRange::getDefaultRange()
{
    static const NumberRange unit (0.0, true, 1.0, true);
    return unit;
}

NumericRange::NumericRange() : NumericRange (getDefaultRange(), 0.0, 0.01)
{
}

NumericRange::NumericRange (const NumberRange& valueRange, double defaultToUse, double stepSize)
    : defaultValue (defaultToUse), step (stepSize), range (valueRange)
{
}
}
