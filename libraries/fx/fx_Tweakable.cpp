#include <fx/fx_Tweakable.h>

#include <cstdio>

namespace fx
{
namespace
{
struct ChangedNotification final : core::Notification<Tweakable, TweakableListener>
{
    void call (Tweakable* subject, TweakableListener* listener) const override { listener->tweakableChanged (*subject); }
};
}

core::Ref<CombinableTweak::Combinator> Tweakable::createCombinator (int)
{
    return core::Ref<CombinableTweak::Combinator> (new FakeTweakCombinator());
}

void Tweakable::notifyChanged()
{
    notify (this, ChangedNotification());
}

std::string Tweakable::defaultTweakText (Tweakable& tweakable, int index, int channel)
{
    if (index < 0 || index >= tweakable.getNumTweaks())
        return {};
    return defaultText (tweakable.getTweak (index), tweakable.getTweakInfo (index), channel);
}

std::string Tweakable::defaultText (const Tweak& tweak, const TweakInfo& info, int channel)
{
    if (info.kind == TweakInfo::switchKind)
        return tweak.getBool (channel) ? "true" : "false";
    if (info.kind == TweakInfo::continuousKind || info.kind == TweakInfo::bipolarKind)
    {
        char text[formatBufferSize];
        std::snprintf (text, sizeof (text), "%.3f", tweak.getValue (channel));
        return text;
    }
    return {};
}
}
