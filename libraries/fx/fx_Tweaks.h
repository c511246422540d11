#pragma once

// A tweakable that republishes tweaks of other tweakables under prefixed
// names. Sources are not owned: they outlive the container or are never
// notifying when it goes. Each source is subscribed to at most once.

#include <fx/fx_Tweakable.h>

#include <vector>

namespace fx
{
class Tweaks : public Tweakable, public TweakableListener
{
public:
    Tweaks() = default;
    ~Tweaks() override;

    int getNumTweaks() const override { return static_cast<int> (entries.size()); }
    const TweakInfo& getTweakInfo (int index) const override;
    Tweak& getTweak (int index) override;
    void setTweak (int index, const Tweak& tweak) override;
    std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }

    /** Appends the source's tweaks first..last (last -1: its last one) under
        prefix + name, then subscribes to the source once (listening to it
        when listen is true). Adding a range twice lists it twice. */
    void addTweaks (Tweakable& source, int first, int last, bool listen, const std::string& prefix);
    void addAllTweaks (Tweakable& source, bool listen, const std::string& prefix) { addTweaks (source, 0, -1, listen, prefix); }

    /** Stops listening to every source and drops every entry: an owner whose
        sources go before the container calls it first. */
    void clear();

    /** Whether the container has subscribed to the source. */
    bool isSubscribedTo (const Tweakable& source) const noexcept;

    void tweakableChanged (Tweakable& sender) override;

private:
    struct TweakRef
    {
        Tweakable* source;
        int index;
        TweakInfo info;
    };

    struct Subscription
    {
        Tweakable* source;
        bool listen;
    };

    std::vector<TweakRef> entries;
    std::vector<Subscription> subscriptions; // sorted by source address

    Tweaks (const Tweaks&) = delete;
    Tweaks& operator= (const Tweaks&) = delete;
};
}
