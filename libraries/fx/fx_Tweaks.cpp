#include <fx/fx_Tweaks.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace fx
{
namespace
{
bool sourceBelow (const void* a, const void* b) noexcept
{
    return std::less<const void*>() (a, b);
}
}

Tweaks::~Tweaks()
{
    clear();
}

void Tweaks::clear()
{
    for (const auto& s : subscriptions)
        if (s.listen)
            s.source->removeListener (this);
    subscriptions.clear();
    entries.clear();
}

const TweakInfo& Tweaks::getTweakInfo (int index) const
{
    if (index < 0 || index >= getNumTweaks())
        throw std::out_of_range ("tweak index");
    return entries[static_cast<std::size_t> (index)].info;
}

Tweak& Tweaks::getTweak (int index)
{
    if (index < 0 || index >= getNumTweaks())
        return InvalidTweak::instance;
    const auto& e = entries[static_cast<std::size_t> (index)];
    return e.source->getTweak (e.index);
}

void Tweaks::setTweak (int index, const Tweak& tweak)
{
    if (index < 0 || index >= getNumTweaks())
        return;
    const auto& e = entries[static_cast<std::size_t> (index)];
    e.source->setTweak (e.index, tweak);
    notifyChanged();
}

void Tweaks::addTweaks (Tweakable& source, int first, int last, bool listen, const std::string& prefix)
{
    if (last == -1)
        last = source.getNumTweaks() - 1;
    first = std::max (first, 0);
    last = std::min (last, source.getNumTweaks() - 1);

    for (int i = first; i <= last; ++i)
    {
        TweakInfo info = source.getTweakInfo (i);
        info.name = prefix + info.name;
        entries.push_back ({ &source, i, std::move (info) });
    }

    auto it = std::lower_bound (subscriptions.begin(), subscriptions.end(), &source,
                                [] (const Subscription& s, const Tweakable* p) { return sourceBelow (s.source, p); });
    if (it != subscriptions.end() && it->source == &source)
        return;

    subscriptions.insert (it, { &source, listen });
    if (listen)
        source.addListener (this);
}

bool Tweaks::isSubscribedTo (const Tweakable& source) const noexcept
{
    return std::any_of (subscriptions.begin(), subscriptions.end(), [&] (const Subscription& s) { return s.source == &source; });
}

void Tweaks::tweakableChanged (Tweakable&)
{
    notifyChanged();
}
}
