#pragma once

// Interface of objects that can make a heap copy of themselves.

namespace core
{
template <class T>
struct Clonable
{
    virtual ~Clonable() = default;

    /** A new heap copy that the caller owns. */
    virtual T* clone() const = 0;
};
} // namespace core
