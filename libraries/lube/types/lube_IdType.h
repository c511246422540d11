#pragma once

#include <lube/types/lube_BuiltinConvertibleType.h>
#include <lube/selections/lube_Id.h>

namespace lube
{
/** An Id; text form "@" and the unsigned decimal. */
class IdType : public BuiltinConvertibleType<Id, uint64_t>
{
    LUBE_DECLARE_TYPE_INSTANCE (IdType)

public:
    juce::String serialize (const Data& data) const override { return "@" + juce::String ((juce::uint64) read (data).get()); }

    /** Takes the "@" token, then an integer token read as unsigned; when the
        integer does not follow, fails with the "@" already taken. */
    bool parse (Data& data, TokenStream& stream) const override;

protected:
    IdType() = default;
};
}
