#pragma once

// The tweaks of a fixed number of child tweakables shown as one list, in
// child order, with their change notifications passed on. The children are
// not owned; they outlive the list.

#include <fx/fx_Tweakable.h>

#include <array>

namespace fx
{
/** The description answered for an index past every list: empty name, kind -1. */
extern const TweakInfo invalidTweakInfo;

template <int N>
class StaticTweaks final : public Tweakable, public TweakableListener
{
public:
    explicit StaticTweaks (const std::array<Tweakable*, static_cast<std::size_t> (N)>& children) : parts (children)
    {
        for (auto* child : parts)
            child->addListener (this);
    }

    ~StaticTweaks() override
    {
        for (auto* child : parts)
            child->removeListener (this);
    }

    int getNumTweaks() const override
    {
        int n = 0;
        for (auto* child : parts)
            n += child->getNumTweaks();
        return n;
    }

    const TweakInfo& getTweakInfo (int index) const override
    {
        int i = index;
        if (auto* child = find (i))
            return child->getTweakInfo (i);
        return invalidTweakInfo;
    }

    Tweak& getTweak (int index) override
    {
        int i = index;
        if (auto* child = find (i))
            return child->getTweak (i);
        return InvalidTweak::instance;
    }

    /** The child notifies; the list passes it on. */
    void setTweak (int index, const Tweak& tweak) override
    {
        int i = index;
        if (auto* child = find (i))
            child->setTweak (i, tweak);
    }

    std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }

    void tweakableChanged (Tweakable&) override { notifyChanged(); }

private:
    /** The child holding index, with index reduced to the child's; null past the last. */
    Tweakable* find (int& index) const
    {
        if (index < 0)
            return nullptr;
        for (auto* child : parts)
        {
            const int n = child->getNumTweaks();
            if (index < n)
                return child;
            index -= n;
        }
        return nullptr;
    }

    const std::array<Tweakable*, static_cast<std::size_t> (N)> parts;
};
}
