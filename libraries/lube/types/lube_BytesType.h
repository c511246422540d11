#pragma once

#include <lube/types/lube_Int64Type.h>

#include <skarn/skarn_FileHelpers.h>

namespace lube
{
/** A signed 64-bit byte count shown in bytes, KB, MB or GB. Its editor
    comes with the editors of the value types. */
class BytesType : public Int64Type
{
    LUBE_DECLARE_TYPE_INSTANCE (BytesType)

public:
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const ValueEditor* editor) const override;
    juce::String prettyPrint (const Data& data) const override { return skarn::formatByteSize (read (data)); }

protected:
    BytesType() = default;
};
}
