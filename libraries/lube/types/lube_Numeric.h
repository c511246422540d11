#pragma once

#include <lube/objects/lube_Object.h>
#include <memory>

namespace lube
{
class NumberFormatter;
class NumericRange;

/** An object that is a number. */
class Numeric : public ObjectInterface
{
public:
    /** A new formatter that the caller owns and deletes. */
    virtual std::unique_ptr<NumberFormatter> createNumberFormatter() const = 0;

    /** Fills the range that an editor offers. */
    virtual void getNumericRange (NumericRange& range) const = 0;

    virtual double getNumeric() const = 0;

    /** False when the number is refused. */
    virtual bool setNumeric (double number) = 0;
};
}
