#pragma once

// What the external-control engine feeds on screen: each control deck's
// phase scopes, its level meter, its quality gauge and its deck view. The
// widgets implement these; the engine only holds them, so that the audio
// side can hand them a block without knowing any widget.

namespace druvo
{
/** Takes the control pair's samples. Called on the audio thread: it must
    neither wait for a lock another thread holds nor allocate. */
class ControlScopeSink
{
public:
    virtual ~ControlScopeSink() = default;
    virtual void pushControlSignal (const float* left, const float* right, int numFrames) noexcept = 0;
};

/** Takes the control pair's level (linear, full scale 1). Any thread, never waits. */
class ControlLevelSink
{
public:
    virtual ~ControlLevelSink() = default;
    virtual void setControlLevel (float level) noexcept = 0;
};

/** A value the engine sets, such as the timecode quality (0 to 1). Any thread, never waits. */
template <typename Type>
class SettableValue
{
public:
    virtual ~SettableValue() = default;
    virtual void setValue (Type value) noexcept = 0;
};

/** The deck view of a control deck: the engine writes its five values (the
    record's turn in degrees, the needle's progress in thousandths, whether
    the record browses, the browse direction by its sign, and blinking). */
class ControlDeckValues
{
public:
    virtual ~ControlDeckValues() = default;
    virtual void setControlValues (int first, int second, bool flag, int third, bool secondFlag) = 0;
    /** Message thread: whether an engine drives the view's needle and phase
        scope (true while it holds the view). Without one those views are
        left only when a control deck is switched on or off. */
    virtual void setNeedleViewsEnabled (bool enabled) = 0;
};
} // namespace druvo
