#pragma once

// The holder of a process-wide instance: made on first use under a lock,
// deleted at shut-down.

#include <mutex>

namespace core
{
/** Holds the one process-wide instance of a class.

    The instance is made on first use by the creation function the class
    passes in (so its constructor may stay private) while a recursive lock is
    held: other threads wait until it is complete, and a call made on the
    constructing thread while the constructor runs gets null instead of a
    second instance. Whether the instance may be made again once it has been
    deleted is chosen when the holder is made.

    Keep the holder in a function-local static of the class's source file. It
    does not delete the instance when it is itself destroyed: the class's own
    shut-down does that. */
template <class Object>
class Singleton
{
public:
    enum class AfterDeletion
    {
        createAgain,   // the next use makes a new instance
        refuse         // once deleted, the instance stays null
    };

    explicit Singleton (AfterDeletion whenDeleted) noexcept
        : afterDeletion (whenDeleted)
    {
    }

    /** The instance, made by create() (which returns a new Object*) when
        there is none. Null while the constructing thread is inside create(),
        and after deletion when the holder refuses to make it again. */
    template <class CreateFunction>
    Object* get (CreateFunction&& create)
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);

        if (instance == nullptr && ! constructing
            && ! (deleted && afterDeletion == AfterDeletion::refuse))
        {
            struct ConstructingScope
            {
                bool& flag;
                explicit ConstructingScope (bool& f) : flag (f) { flag = true; }
                ~ConstructingScope() { flag = false; }
            };

            Object* created = nullptr;
            {
                const ConstructingScope scope (constructing);
                created = create();
            }
            instance = created;
        }

        return instance;
    }

    /** The instance if there is one, never making it. */
    Object* getWithoutCreating() noexcept
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        return instance;
    }

    /** Takes the instance out of the holder, which then counts as deleted,
        and hands it to the caller to delete (for instance outside the lock). */
    [[nodiscard]] Object* release() noexcept
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        auto* old = instance;
        instance = nullptr;
        deleted = true;
        return old;
    }

    /** Deletes the instance while holding the lock. */
    void deleteInstance()
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        delete release();
    }

    /** For the class's destructor when the object may be deleted by other
        means than the holder: forgets it if it is the held instance. */
    void forget (const Object* object) noexcept
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        if (instance == object)
            instance = nullptr;
    }

private:
    std::recursive_mutex lock;
    Object* instance = nullptr;
    bool constructing = false;
    bool deleted = false;
    const AfterDeletion afterDeletion;

    Singleton (const Singleton&) = delete;
    Singleton& operator= (const Singleton&) = delete;
};
} // namespace core
