#pragma once

#include <lube/types/lube_BuiltinConvertibleType.h>
#include <lube/selections/lube_Index.h>

namespace lube
{
/** An Index; text form "#" and the signed decimal. */
class IndexType : public BuiltinConvertibleType<Index, int64_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (IndexType)

public:
    juce::String serialize (const Data& data) const override { return "#" + juce::String ((juce::int64) read (data).get()); }

    /** Takes the "#" token, then an integer token; when the integer does not
        follow, fails with the "#" already taken. */
    bool parse (Data& data, TokenStream& stream) const override;

protected:
    IndexType() = default;
};
}
