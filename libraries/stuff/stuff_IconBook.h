#pragma once

// A fixed number of slots, each holding a reference to a drawable or nothing.

#include <pipes/pipes_RefCountedDrawable.h>

#include <vector>

namespace stuff
{
/** Callers pass indices below the size; the book does not test them. */
class IconBook
{
public:
    explicit IconBook (int size) : slots ((size_t) size) {}

    void set (int index, pipes::RefCountedDrawable* drawable) { slots[(size_t) index] = drawable; }
    pipes::RefCountedDrawable* get (int index) const { return slots[(size_t) index].get(); }
    int size() const noexcept { return (int) slots.size(); }

private:
    std::vector<core::Ref<pipes::RefCountedDrawable>> slots;
};
}
