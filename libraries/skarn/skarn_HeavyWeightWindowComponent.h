#pragma once

// A native child window laid exactly over a component inside its top-level
// window, for a renderer that draws into it on a thread of its own (the video
// plug-in). The component keeps the native window's place, size and mapping
// in step with itself; the renderer and the component take turns through the
// renderer's lock. On X11 the window is a child of the peer's window on the
// framework's own display connection; it selects no events, so presses on it
// go on to the peer as presses on the component. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace skarn
{
/** The renderer's lock, made and owned by the renderer. Its layout is shared
    with a separately built renderer: a table whose second operation asks
    whether the window may be moved now, the mutex both sides draw or move
    under, and two bytes the component writes under the mutex. */
struct RenderLock
{
    virtual ~RenderLock() = default;
    /** Whether the native window may be moved now. */
    virtual bool mayMoveWindow() = 0;

    std::mutex mutex;
    /** Set to 1 after the window was made, moved or shown; only the renderer clears it. */
    std::uint8_t changed = 0;
    /** 1 while the top-level window is minimised. */
    std::uint8_t minimised = 0;
};

class HeavyWeightWindowComponent : public juce::Component
{
public:
    HeavyWeightWindowComponent();
    ~HeavyWeightWindowComponent() override;

    /** The native window (an X window id), or 0 before createWindowLocked. */
    juce::pointer_sized_int getNativeHandle() const noexcept;
    /** The renderer's lock (null: none); it stays the renderer's. */
    void setLock (RenderLock* lock) noexcept { renderLock = lock; }
    RenderLock* getLock() const noexcept { return renderLock; }
    /** Makes the native window anew under the lock (when one is set) and
        marks the lock changed; whether a window exists. */
    bool createWindowLocked();
    /** With a lock set (and, when checkFirst, the lock saying yes), moves the
        native window over the component under the lock and marks it changed. */
    void updateWindowBounds (bool checkFirst);

    /** Whether the native window is mapped. */
    bool isNativeWindowShown() const noexcept;
    /** The native window's bounds in its parent's pixels (empty without one). */
    juce::Rectangle<int> getNativeWindowBounds() const;

    void paint (juce::Graphics& g) override;
    void minimisationStateChanged (bool isNowMinimised) override;

private:
    class HeavyWeightWindowContext;
    class HeavyWeightWindowComponentWatcher;
    friend class HeavyWeightWindowComponentWatcher;

    void showOrHide();

    std::unique_ptr<HeavyWeightWindowContext> context;
    std::unique_ptr<HeavyWeightWindowComponentWatcher> watcher;
    RenderLock* renderLock = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HeavyWeightWindowComponent)
};
} // namespace skarn
