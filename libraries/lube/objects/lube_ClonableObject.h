#pragma once

#include <lube/objects/lube_Object.h>

#include <core/core_Clonable.h>

namespace lube
{
/** An object that can make a copy of itself. The copy starts with count
    zero and no listeners. */
class ClonableObject : public ObjectInterface, public core::Clonable<ClonableObject>
{
public:
    ~ClonableObject() override = default;

    /** A new heap copy that the caller owns (from core::Clonable). */
    ClonableObject* clone() const override = 0;
};
}
