#pragma once

// A direction flag with a hook called when it changes.

namespace druvo
{
class Reversible
{
public:
    virtual ~Reversible() = default;

    void setReversed (bool shouldBeReversed)
    {
        if (shouldBeReversed == reversed)
            return;
        reversed = shouldBeReversed;
        reversedChanged (reversed);
    }

    bool isReversed() const noexcept { return reversed; }

    virtual void reversedChanged (bool isNowReversed) = 0;

protected:
    bool reversed = false;
};
} // namespace druvo
