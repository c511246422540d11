#pragma once

#include <lube/objects/lube_Object.h>

namespace lube
{
/** An object that can be ordered against other objects. */
class Comparable : public ObjectInterface
{
public:
    virtual bool canCompare (const Comparable& other) const = 0;

    /** Negative, zero or positive. */
    virtual int32_t compare (const Comparable& other) const = 0;
};
}
