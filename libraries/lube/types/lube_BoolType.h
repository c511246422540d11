#pragma once

#include <lube/types/lube_BuiltinType.h>

namespace lube
{
/** true or false: false orders before true; two choices (0 false, 1 true);
    logic; text form and display text "true" / "false". */
class BoolType : public BuiltinType<bool>
{
    LUBE_DECLARE_TYPE_INSTANCE (BoolType)

public:
    int32_t compare (const Data& a, const Data& b) const override { return (int32_t) read (a) - (int32_t) read (b); }

    bool isEnumerable (const Data&) const override { return true; }
    Index getNumItems (const Data&) const override { return Index (2); }
    Index getItemIndex (const Data& data) const override { return Index (read (data) ? 1 : 0); }
    void setItemIndex (Data& data, Index index) const override { data.setBool (index.get() != 0); }

    bool isLogic (const Data&) const override { return true; }
    bool getLogic (const Data& data) const override { return read (data); }
    void setLogic (Data& data, bool v) const override { data.setBool (v); }

    juce::String prettyPrint (const Data& data) const override { return serialize (data); }
    juce::String serialize (const Data& data) const override { return read (data) ? "true" : "false"; }
    bool parse (Data& data, TokenStream& stream) const override;

protected:
    BoolType() = default;
};
}
