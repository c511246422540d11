// The counting global operator new and delete of the test programs, and the
// scopes that arm them. The replacements are linked into every test program
// (this object defines the allocation functions that the program refers to);
// outside an armed scope they cost one thread-local read.

#include "RealtimeCheck.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int maxFrames = 24;

// Trivially constructed and destroyed, so that the thread-local needs no
// initialisation guard and stays usable while a thread ends.
struct ThreadState
{
    int depth = 0;          // armed checks (0 while paused)
    bool inside = false;    // in the recording code: do not recurse
    bool wantRecord = false;
    long allocations = 0;
    long deallocations = 0;
    std::size_t bytes = 0;

    // The first allocation after the latest check began.
    long recordedAt = -1;
    std::size_t recordedSize = 0;
    int recordedFrames = 0;
    void* frames[maxFrames];
};

constinit thread_local ThreadState state {};

// Not inlined, so that the recorded stack starts with this frame.
__attribute__ ((noinline)) void noteAllocation (std::size_t size) noexcept
{
    auto& s = state;
    if (s.depth <= 0 || s.inside)
        return;
    if (s.wantRecord)
    {
        s.inside = true;
        s.wantRecord = false;
        s.recordedAt = s.allocations;
        s.recordedSize = size;
        s.recordedFrames = ::backtrace (s.frames, maxFrames);
        s.inside = false;
    }
    ++s.allocations;
    s.bytes += size;
}

inline void noteDeallocation (void* p) noexcept
{
    if (p != nullptr && state.depth > 0 && ! state.inside)
        ++state.deallocations;
}

void* allocate (std::size_t size, std::size_t alignment)
{
    noteAllocation (size);
    if (size == 0)
        size = 1;
    for (;;)
    {
        void* p = nullptr;
        if (alignment <= alignof (std::max_align_t))
            p = std::malloc (size);
        else if (::posix_memalign (&p, alignment, size) != 0)
            p = nullptr;
        if (p != nullptr)
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateNoThrow (std::size_t size, std::size_t alignment) noexcept
{
    try
    {
        return allocate (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

inline void release (void* p) noexcept
{
    noteDeallocation (p);
    std::free (p);
}

// The functions of the frames, one a line: names from the dynamic symbol
// table, or from addr2line for the program's own (unexported) functions.
std::vector<std::string> describeFrames (void* const* frames, int count)
{
    std::vector<std::string> lines;
    char** symbols = ::backtrace_symbols (frames, count);
    if (symbols == nullptr)
        return lines;
    for (int i = 0; i < count; ++i)
        lines.emplace_back (symbols[i]);
    std::free (symbols);

    // "binary(+0x1234) [0x...]": ask addr2line about the offsets into the program.
    char self[4096] {};
    if (::readlink ("/proc/self/exe", self, sizeof (self) - 1) <= 0)
        return lines;
    const auto fileName = [] (const std::string& path) { return path.substr (path.rfind ('/') + 1); };
    const std::string program = fileName (self);

    std::string command = "addr2line -Cfpe '" + std::string (self) + "'";
    std::vector<int> asked;
    for (int i = 0; i < count; ++i)
    {
        const auto& line = lines[static_cast<std::size_t> (i)];
        const auto open = line.find ("(+0x");
        const auto close = line.find (')', open);
        if (open == std::string::npos || close == std::string::npos || fileName (line.substr (0, open)) != program)
            continue;
        command += " " + line.substr (open + 2, close - open - 2);
        asked.push_back (i);
    }
    if (asked.empty())
        return lines;
    if (FILE* pipe = ::popen ((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[2048];
        for (int i : asked)
        {
            if (std::fgets (buffer, sizeof (buffer), pipe) == nullptr)
                break;
            std::string name (buffer);
            while (! name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            if (const auto at = name.rfind (" at ??:"); at != std::string::npos)
                name.erase (at);
            lines[static_cast<std::size_t> (i)] = name;
        }
        ::pclose (pipe);
    }
    return lines;
}
}

//==============================================================================
void* operator new (std::size_t size) { return allocate (size, 0); }
void* operator new[] (std::size_t size) { return allocate (size, 0); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size, 0); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size, 0); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, static_cast<std::size_t> (a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateNoThrow (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateNoThrow (size, static_cast<std::size_t> (a)); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

//==============================================================================
namespace tandro::test
{
ScopedRealtimeCheck::ScopedRealtimeCheck() noexcept
{
    // The first backtrace() of a process loads the unwinder; do that now, not
    // while recording an allocation.
    void* warm[2];
    ::backtrace (warm, 2);

    auto& s = state;
    startAllocations = s.allocations;
    startDeallocations = s.deallocations;
    startBytes = s.bytes;
    s.wantRecord = true;
    ++s.depth;
}

ScopedRealtimeCheck::~ScopedRealtimeCheck()
{
    if (state.depth > 0)
        --state.depth;
    if (state.depth == 0)
        state.wantRecord = false;
}

long ScopedRealtimeCheck::allocations() const noexcept
{
    seenAllocations = state.allocations - startAllocations;
    seenDeallocations = state.deallocations - startDeallocations;
    seenBytes = state.bytes - startBytes;
    return seenAllocations;
}

long ScopedRealtimeCheck::deallocations() const noexcept
{
    allocations();
    return seenDeallocations;
}

::testing::AssertionResult ScopedRealtimeCheck::allocationFree() const
{
    if (allocations() == 0 && seenDeallocations == 0)
        return ::testing::AssertionSuccess();
    Pause pause;
    return ::testing::AssertionFailure() << summary();
}

std::size_t ScopedRealtimeCheck::bytesAllocated() const noexcept { return state.bytes - startBytes; }

std::string ScopedRealtimeCheck::summary() const
{
    if (seenAllocations < 0)
        allocations();
    const long newCount = seenAllocations;
    const long deleteCount = seenDeallocations;
    const std::size_t byteCount = seenBytes;
    const bool haveStack = state.recordedAt >= startAllocations && newCount > 0;
    const std::size_t firstSize = state.recordedSize;
    const int frameCount = state.recordedFrames;

    Pause pause; // the account itself allocates
    std::string text = std::to_string (newCount) + " allocation(s) of " + std::to_string (byteCount) + " byte(s) and "
                       + std::to_string (deleteCount) + " deallocation(s) on the real-time thread";
    if (! haveStack)
        return text;

    text += "; the first, of " + std::to_string (firstSize) + " byte(s), from:";
    // Frame 0 is noteAllocation; then come the allocation functions, and after
    // the test body the framework's frames.
    bool caller = false;
    for (const auto& line : describeFrames (state.frames + 1, frameCount - 1))
    {
        if (! caller && (line.find ("operator new") != std::string::npos || line.find ("(_Znw") != std::string::npos
                        || line.find ("(_Zna") != std::string::npos || line.find ("(anonymous namespace)::allocate") != std::string::npos))
            continue;
        if (caller && (line.find ("testing::") == 0 || line.find (" testing::") != std::string::npos))
            break;
        caller = true;
        text += "\n    " + line;
    }
    return text;
}

ScopedRealtimeCheck::Pause::Pause() noexcept : savedDepth (state.depth)
{
    state.depth = 0;
}

ScopedRealtimeCheck::Pause::~Pause()
{
    state.depth = savedDepth;
}

bool realtimeCheckArmed() noexcept
{
    return state.depth > 0;
}
}
