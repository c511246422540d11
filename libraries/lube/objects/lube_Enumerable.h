#pragma once

#include <lube/objects/lube_Object.h>
#include <lube/selections/lube_Index.h>

namespace lube
{
/** An object that is one of a number of choices. */
class Enumerable : public ObjectInterface
{
public:
    virtual Index getNumItems() const = 0;
    virtual Index getItemIndex() const = 0;
    virtual void setItemIndex (Index index) = 0;
};
}
