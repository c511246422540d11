#pragma once

// A process-wide choice of implementation: an object that callers install
// (not owned; it must outlive its use), else one default object made on
// first use and kept to the end of the process.

namespace core
{
template <class Interface, class Default>
class InstalledOrDefault
{
public:
    /** The installed object, else the default one. */
    static Interface& current()
    {
        static Default fallback;
        if (auto* object = slot())
            return *object;
        return fallback;
    }

    /** Installs an object; null restores the default. */
    static void install (Interface* object) noexcept { slot() = object; }

private:
    static Interface*& slot() noexcept
    {
        static Interface* installed = nullptr;
        return installed;
    }
};
} // namespace core
