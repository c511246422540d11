// The framework's X declarations are needed here, and only here: this file is
// compiled on its own, outside the precompiled header and the unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <skarn/skarn_HeavyWeightWindowComponent.h>

namespace skarn
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
::Display* openDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
#endif

/** The component's bounds in its peer's pixels. */
juce::Rectangle<int> boundsInPeer (juce::Component& c, juce::ComponentPeer& peer)
{
    auto* top = c.getTopLevelComponent();
    const auto local = top->getLocalArea (&c, c.getLocalBounds()).toDouble();
    const double scale = peer.getPlatformScaleFactor();
    return (local * scale).getSmallestIntegerContainer();
}
} // namespace

//==============================================================================
class HeavyWeightWindowComponent::HeavyWeightWindowContext
{
public:
    explicit HeavyWeightWindowContext (HeavyWeightWindowComponent& o) : owner (o) {}
    ~HeavyWeightWindowContext() { destroy(); }

    juce::pointer_sized_int getHandle()
    {
        // On X a child window goes with its parent: a window whose peer went
        // (or was made anew) is forgotten, never touched again.
        if (window != 0 && ! parentStillThere())
            forget();
        return (juce::pointer_sized_int) window;
    }
    bool isMapped() noexcept { return getHandle() != 0 && mapped; }

    bool create()
    {
        destroy();
#if JUCE_LINUX || JUCE_BSD
        auto* peer = owner.getTopLevelComponent()->getPeer();
        auto* display = openDisplay();
        if (peer == nullptr || display == nullptr)
            return false;
        const auto parent = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            ::XSetWindowAttributes attributes {};
            // No events of its own: presses go on to the peer's window; and
            // no background, which would be cleared over the renderer's frame.
            attributes.event_mask = NoEventMask;
            attributes.background_pixmap = None;
            // X has no windows of zero size: it starts at one pixel, unmapped.
            window = juce::X11Symbols::getInstance()->xCreateWindow (display, parent, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                                                     nullptr, CWEventMask | CWBackPixmap, &attributes);
            juce::X11Symbols::getInstance()->xFlush (display);
        }
        if (window == 0)
            return false;
        parentWindow = parent;
        nativeBounds = { 0, 0, 1, 1 };
        return true;
#else
        return false;
#endif
    }

    void destroy()
    {
#if JUCE_LINUX || JUCE_BSD
        if (getHandle() != 0)
            if (auto* display = openDisplay())
            {
                juce::XWindowSystemUtilities::ScopedXLock xLock;
                juce::X11Symbols::getInstance()->xDestroyWindow (display, window);
                juce::X11Symbols::getInstance()->xFlush (display);
            }
#endif
        forget();
    }

    /** The parent went, and with it (on X) every child window. */
    void forget()
    {
        window = 0;
        mapped = false;
        parentWindow = 0;
        nativeBounds = {};
    }

    void place()
    {
        auto* peer = owner.getTopLevelComponent()->getPeer();
        if (getHandle() == 0 || peer == nullptr || owner.getWidth() <= 0 || owner.getHeight() <= 0)
            return;
        const auto r = boundsInPeer (owner, *peer);
        if (r.isEmpty() || r == nativeBounds)
            return;
#if JUCE_LINUX || JUCE_BSD
        if (auto* display = openDisplay())
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            juce::X11Symbols::getInstance()->xMoveResizeWindow (display, window, r.getX(), r.getY(), (unsigned int) r.getWidth(),
                                                                (unsigned int) r.getHeight());
            juce::X11Symbols::getInstance()->xFlush (display);
            nativeBounds = r;
        }
#endif
    }

    void setMapped (bool shouldBeMapped)
    {
        if (getHandle() == 0 || shouldBeMapped == mapped)
            return;
#if JUCE_LINUX || JUCE_BSD
        if (auto* display = openDisplay())
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            if (shouldBeMapped)
                juce::X11Symbols::getInstance()->xMapWindow (display, window);
            else
                juce::X11Symbols::getInstance()->xUnmapWindow (display, window);
            juce::X11Symbols::getInstance()->xFlush (display);
            mapped = shouldBeMapped;
        }
#endif
    }

    juce::Rectangle<int> getNativeBounds() const noexcept { return nativeBounds; }

private:
    bool parentStillThere() const
    {
        auto* peer = owner.getTopLevelComponent()->getPeer();
        return peer != nullptr && (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() == parentWindow;
    }

    HeavyWeightWindowComponent& owner;
    unsigned long window = 0, parentWindow = 0;
    bool mapped = false;
    juce::Rectangle<int> nativeBounds;
};

//==============================================================================
class HeavyWeightWindowComponent::HeavyWeightWindowComponentWatcher final : public juce::ComponentMovementWatcher
{
public:
    explicit HeavyWeightWindowComponentWatcher (HeavyWeightWindowComponent& o) : juce::ComponentMovementWatcher (&o), owner (o) {}

    void componentMovedOrResized (bool, bool) override
    {
        owner.updateWindowBounds (false);
        // A component grown from zero size may be shown now.
        owner.showOrHide();
    }

    void componentPeerChanged() override
    {
        // A window made in another peer went with it (getHandle forgets it).
        owner.context->getHandle();
        owner.repaint();
    }

    void componentVisibilityChanged() override
    {
        owner.showOrHide();
        if (owner.isShowing() && owner.renderLock != nullptr)
        {
            const std::lock_guard<std::mutex> guard (owner.renderLock->mutex);
            owner.renderLock->changed = 1;
        }
    }

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    HeavyWeightWindowComponent& owner;
};

//==============================================================================
HeavyWeightWindowComponent::HeavyWeightWindowComponent()
{
    setOpaque (true);
    context = std::make_unique<HeavyWeightWindowContext> (*this);
    watcher = std::make_unique<HeavyWeightWindowComponentWatcher> (*this);
}

HeavyWeightWindowComponent::~HeavyWeightWindowComponent()
{
    watcher.reset();
    // A renderer still holding the lock is not drawing while its window goes.
    std::unique_lock<std::mutex> guard;
    if (renderLock != nullptr)
        guard = std::unique_lock<std::mutex> (renderLock->mutex);
    context.reset();
}

juce::pointer_sized_int HeavyWeightWindowComponent::getNativeHandle() const noexcept { return context->getHandle(); }
bool HeavyWeightWindowComponent::isNativeWindowShown() const noexcept { return context->isMapped(); }
juce::Rectangle<int> HeavyWeightWindowComponent::getNativeWindowBounds() const { return context->getNativeBounds(); }

void HeavyWeightWindowComponent::showOrHide()
{
    context->setMapped (isShowing() && getWidth() > 0 && getHeight() > 0);
}

bool HeavyWeightWindowComponent::createWindowLocked()
{
    std::unique_lock<std::mutex> guard;
    if (renderLock != nullptr)
        guard = std::unique_lock<std::mutex> (renderLock->mutex);
    if (! context->create())
        return false;
    context->place();
    showOrHide();
    if (renderLock != nullptr)
        renderLock->changed = 1;
    return true;
}

void HeavyWeightWindowComponent::updateWindowBounds (bool checkFirst)
{
    auto* lock = renderLock;
    if (lock == nullptr || context->getHandle() == 0)
        return;
    if (checkFirst && ! lock->mayMoveWindow())
        return;
    const std::lock_guard<std::mutex> guard (lock->mutex);
    const auto before = context->getNativeBounds();
    context->place();
    if (context->getNativeBounds() != before)
        lock->changed = 1;
}

void HeavyWeightWindowComponent::paint (juce::Graphics& g)
{
    if (context->getHandle() != 0)
        updateWindowBounds (true);
    else
        g.fillAll (juce::Colour::fromRGB (128, 128, 128));
}

void HeavyWeightWindowComponent::minimisationStateChanged (bool isNowMinimised)
{
    if (renderLock == nullptr)
        return;
    const std::lock_guard<std::mutex> guard (renderLock->mutex);
    renderLock->minimised = isNowMinimised ? 1 : 0;
}
} // namespace skarn
