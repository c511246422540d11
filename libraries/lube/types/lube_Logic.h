#pragma once

#include <lube/objects/lube_Object.h>

namespace lube
{
/** An object that is true or false. */
class Logic : public ObjectInterface
{
public:
    virtual bool getLogic() const = 0;
    virtual void setLogic (bool value) = 0;
};
}
