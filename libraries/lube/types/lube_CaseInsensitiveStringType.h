#pragma once

#include <lube/types/lube_StringType.h>

namespace lube
{
/** Case-insensitive order. */
class CaseInsensitiveStringType : public StringType
{
    LUBE_DECLARE_TYPE_INSTANCE (CaseInsensitiveStringType)

protected:
    CaseInsensitiveStringType() = default;
    bool ignoresCase() const override { return true; }
};
}
