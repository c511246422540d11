#pragma once

#include <pipes/pipes_RefConnectionPort.h>

#include <juce_core/juce_core.h>

// Code that makes or destroys one includes juce_gui_basics.
namespace juce { class Drawable; }

#include <memory>

namespace pipes
{
/** A reference-counted owner of one drawable, for drawable ports. */
class RefCountedDrawable : public core::RefCounted
{
public:
    explicit RefCountedDrawable (std::unique_ptr<juce::Drawable> d) : drawable (std::move (d)) {}

    juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

private:
    std::unique_ptr<juce::Drawable> drawable;
};

using DrawablePort = RefConnectionPort<RefCountedDrawable>;
}
