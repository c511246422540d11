#pragma once

#include <lube/types/lube_StringType.h>

namespace lube
{
/** Behaves exactly as StringType. */
class WhitespaceInsensitiveStringType : public StringType
{
    LUBE_DECLARE_TYPE_INSTANCE (WhitespaceInsensitiveStringType)

protected:
    WhitespaceInsensitiveStringType() = default;
};
}
