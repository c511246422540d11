#pragma once

// Anything that exposes an indexed list of tweaks, each with a description
// and a text, and tells listeners when one changed. Listeners hear of a
// change synchronously, on the thread that made it, without the index.

#include <fx/fx_CombinableTweak.h>
#include <fx/fx_Tweak.h>

#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>

#include <string>

namespace fx
{
class Tweakable;

class TweakableListener
{
public:
    virtual ~TweakableListener() = default;
    virtual void tweakableChanged (Tweakable& sender) = 0;
};

class Tweakable : public core::Notifier<Tweakable, TweakableListener>,
                  public core::RefCounted
{
public:
    virtual int getNumTweaks() const = 0;

    /** Throws std::out_of_range for an index beyond the descriptions. */
    virtual const TweakInfo& getTweakInfo (int index) const = 0;

    /** InvalidTweak::instance for an unknown index. */
    virtual Tweak& getTweak (int index) = 0;

    /** Copies the value, applies it and notifies. */
    virtual void setTweak (int index, const Tweak& tweak) = 0;

    virtual std::string getTweakText (int index, int channel) = 0;

    /** A new combinator for the tweak (null for none); the fake one here. */
    virtual core::Ref<CombinableTweak::Combinator> createCombinator (int index);

    /** Tells every listener, in the notifier's order, on this thread. */
    void notifyChanged();

    /** The text of a tweak by its description: "true"/"false" for a switch,
        three decimals for a continuous or bipolar value, empty otherwise. */
    static std::string defaultTweakText (Tweakable& tweakable, int index, int channel);

    /** The same text for a tweak and its description. */
    static std::string defaultText (const Tweak& tweak, const TweakInfo& info, int channel);
};
}
