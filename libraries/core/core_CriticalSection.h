#pragma once

// A heap-allocated recursive lock: the owning thread may enter it again.

#include <memory>
#include <mutex>

namespace core
{
class CriticalSection
{
public:
    CriticalSection();
    ~CriticalSection();

    void enter();
    void leave();

    /** Lockable spelling, so std::lock_guard and std::unique_lock work. */
    void lock() { enter(); }
    void unlock() { leave(); }

private:
    std::unique_ptr<std::recursive_mutex> section;

    CriticalSection (const CriticalSection&) = delete;
    CriticalSection& operator= (const CriticalSection&) = delete;
};
} // namespace core
