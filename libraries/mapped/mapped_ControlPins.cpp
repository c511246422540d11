#include "mapped_ControlPins.h"

namespace control
{
bool ControlCommandPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<ControlCommandPin> (source, &ControlCommandPin::command);
}

bool ControlStatePin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<ControlStatePin> (source, &ControlStatePin::state);
}

ControlActionKindPin::ControlActionKindPin (int type) : valueType (type)
{
    int offered[ControlAction::numKinds];
    const int n = ControlAction::getKindsForArgument (type, offered);
    for (int i = 0; i < n; ++i)
    {
        kinds.push_back (offered[i]);
        addChoice (ControlAction::getKindName (offered[i]));
    }
}

int ControlActionKindPin::getKind() const
{
    const int i = getIndex();
    return (i >= 0 && i < (int) kinds.size()) ? kinds[(size_t) i] : ControlAction::NullKind;
}

void ControlActionKindPin::setKind (int kind)
{
    const auto it = std::find (kinds.begin(), kinds.end(), kind);
    setIndex (it != kinds.end() ? (int) (it - kinds.begin()) : -1);
}

bool ControlActionKindPin::copyValueFrom (const ChipPin& source)
{
    auto* s = dynamic_cast<const ControlActionKindPin*> (&source);
    if (s == nullptr)
        return false;
    setKind (s->getKind());
    return true;
}
}
