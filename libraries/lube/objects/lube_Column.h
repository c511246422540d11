#pragma once

// One column that a source of rows offers: its id and a prototype value that
// tells the column's value type.

#include <lube/selections/lube_Id.h>
#include <lube/types/lube_Value.h>

#include <core/core_RefCounted.h>

namespace lube
{
/** A column of a row source. The id is a property id; the prototype is a
    copy of the value given at creation. The flag is only stored here: row
    sources mark one of their columns with it. */
class Column : public core::RefCounted
{
public:
    Column (Id columnId, const Value& prototypeValue);
    ~Column() override;

    Id getId() const noexcept { return id; }
    const Value& getPrototype() const noexcept { return prototype; }

    bool getFlag() const noexcept { return flag; }
    void setFlag (bool newFlag) noexcept { flag = newFlag; }

private:
    bool flag = false;
    Id id;
    Value prototype;

    JUCE_DECLARE_NON_COPYABLE (Column)
};
}
