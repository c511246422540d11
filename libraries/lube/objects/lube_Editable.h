#pragma once

#include <lube/objects/lube_Object.h>
#include <memory>

namespace lube
{
class ValueEditor;

/** An object that makes its own editor. */
class Editable : public ObjectInterface
{
public:
    /** A new editor that the caller owns. */
    virtual std::unique_ptr<ValueEditor> createEditor() = 0;

    /** True when the editor is of the kind that this object creates. */
    virtual bool isOwnEditor (const ValueEditor* editor) const = 0;
};
}
