// The counting global operator new and delete of the test programs, and the
// scopes that arm them. The replacements are linked into every test program
// (this object defines the allocation functions that the program refers to);
// outside an armed scope they cost one thread-local read.

#include "RealtimeCheck.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/uio.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
 #define TANDRO_WATCH_MALLOC 0
#else
 #define TANDRO_WATCH_MALLOC 1
#endif

#if TANDRO_WATCH_MALLOC
// glibc's own allocator entry points, under the names it exports for
// programs that replace malloc.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void* __libc_valloc (std::size_t);
extern "C" void* __libc_pvalloc (std::size_t);
extern "C" void __libc_free (void*);
#endif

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
    long mallocs = 0;
    std::size_t mallocBytes = 0;
    long frees = 0;
    long locks = 0;
    long io = 0;
    std::size_t bytes = 0;

    // The first malloc-family, lock or input/output call after the latest
    // check began.
    bool wantOther = false;
    const char* otherKind = nullptr;
    int otherFrames = 0;
    void* otherStack[maxFrames];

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

enum class Event { malloc, free, lock, io };

__attribute__ ((noinline)) void noteEvent (Event event, const char* what, std::size_t size = 0) noexcept
{
    auto& s = state;
    if (s.depth <= 0 || s.inside)
        return;
    switch (event)
    {
        case Event::malloc: ++s.mallocs; s.mallocBytes += size; break;
        case Event::free: ++s.frees; break;
        case Event::lock: ++s.locks; break;
        case Event::io: ++s.io; break;
    }
    if (s.wantOther)
    {
        s.inside = true;
        s.wantOther = false;
        s.otherKind = what;
        s.otherFrames = ::backtrace (s.otherStack, maxFrames);
        s.inside = false;
    }
}

#if TANDRO_WATCH_MALLOC
inline void* rawMalloc (std::size_t size) noexcept { return __libc_malloc (size); }
inline void* rawMemalign (std::size_t alignment, std::size_t size) noexcept { return __libc_memalign (alignment, size); }
inline void rawFree (void* p) noexcept { __libc_free (p); }
#else
inline void* rawMalloc (std::size_t size) noexcept { return std::malloc (size); }
inline void* rawMemalign (std::size_t alignment, std::size_t size) noexcept
{
    void* p = nullptr;
    return ::posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
}
inline void rawFree (void* p) noexcept { std::free (p); }
#endif

// The next definition of a function after this program's own.
template <typename Function>
Function nextDefinition (const char* name) noexcept
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}

void* allocate (std::size_t size, std::size_t alignment)
{
    noteAllocation (size);
    if (size == 0)
        size = 1;
    for (;;)
    {
        void* p = alignment <= alignof (std::max_align_t) ? rawMalloc (size) : rawMemalign (alignment, size);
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
    rawFree (p);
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
// The malloc family, counted while armed.
#if TANDRO_WATCH_MALLOC
extern "C"
{
void* malloc (std::size_t size)
{
    noteEvent (Event::malloc, "malloc", size);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteEvent (Event::malloc, "calloc", count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    if (size == 0 && p != nullptr)
        noteEvent (Event::free, "realloc (free)");
    else
        noteEvent (Event::malloc, "realloc", size);
    return __libc_realloc (p, size);
}

void free (void* p)
{
    if (p != nullptr)
        noteEvent (Event::free, "free");
    __libc_free (p);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteEvent (Event::malloc, "memalign", size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteEvent (Event::malloc, "aligned_alloc", size);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    noteEvent (Event::malloc, "posix_memalign", size);
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc (std::size_t size)
{
    noteEvent (Event::malloc, "valloc", size);
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size)
{
    noteEvent (Event::malloc, "pvalloc", size);
    return __libc_pvalloc (size);
}
}
#endif

//==============================================================================
// Locks and waits that may block, and input/output, counted while armed and
// then passed to the next definition (the C library's, or a sanitizer's).
#define TANDRO_FORWARDED(X)                                                                                          \
    X (lock, pthread_mutex_lock, int, (pthread_mutex_t * m), (m))                                                    \
    X (lock, pthread_mutex_timedlock, int, (pthread_mutex_t * m, const struct timespec* t), (m, t))                  \
    X (lock, pthread_rwlock_rdlock, int, (pthread_rwlock_t * l), (l))                                                \
    X (lock, pthread_rwlock_wrlock, int, (pthread_rwlock_t * l), (l))                                                \
    X (lock, pthread_spin_lock, int, (pthread_spinlock_t * l), (l))                                                  \
    X (lock, pthread_cond_wait, int, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))                               \
    X (lock, pthread_cond_timedwait, int, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t)) \
    X (lock, pthread_cond_clockwait, int, (pthread_cond_t * c, pthread_mutex_t* m, clockid_t k, const struct timespec* t), (c, m, k, t)) \
    X (lock, sem_wait, int, (sem_t * s), (s))                                                                        \
    X (lock, sem_timedwait, int, (sem_t * s, const struct timespec* t), (s, t))                                      \
    X (io, read, ssize_t, (int fd, void* b, std::size_t n), (fd, b, n))                                              \
    X (io, write, ssize_t, (int fd, const void* b, std::size_t n), (fd, b, n))                                       \
    X (io, pread, ssize_t, (int fd, void* b, std::size_t n, off_t o), (fd, b, n, o))                                 \
    X (io, pwrite, ssize_t, (int fd, const void* b, std::size_t n, off_t o), (fd, b, n, o))                          \
    X (io, readv, ssize_t, (int fd, const struct iovec* v, int n), (fd, v, n))                                       \
    X (io, writev, ssize_t, (int fd, const struct iovec* v, int n), (fd, v, n))                                      \
    X (io, fread, std::size_t, (void* b, std::size_t size, std::size_t n, FILE* f), (b, size, n, f))                 \
    X (io, fwrite, std::size_t, (const void* b, std::size_t size, std::size_t n, FILE* f), (b, size, n, f))

namespace
{
#define TANDRO_DECLARE_NEXT(kind, name, ret, params, args) std::atomic<ret (*) params> next_##name { nullptr };
TANDRO_FORWARDED (TANDRO_DECLARE_NEXT)
#undef TANDRO_DECLARE_NEXT

template <typename Function>
Function resolved (std::atomic<Function>& slot, const char* name) noexcept
{
    auto f = slot.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = nextDefinition<Function> (name);
        slot.store (f, std::memory_order_release);
    }
    return f;
}

// Looks every forwarded function up before a check arms, so that the look-up
// (which may allocate) is never counted.
void resolveForwarded() noexcept
{
#define TANDRO_RESOLVE(kind, name, ret, params, args) resolved (next_##name, #name);
    TANDRO_FORWARDED (TANDRO_RESOLVE)
#undef TANDRO_RESOLVE
}
} // namespace

#define TANDRO_DEFINE_FORWARD(kind, name, ret, params, args)                                 \
    extern "C" ret name params                                                               \
    {                                                                                        \
        noteEvent (Event::kind, #name);                                                      \
        return resolved (next_##name, #name) args;                                           \
    }
TANDRO_FORWARDED (TANDRO_DEFINE_FORWARD)
#undef TANDRO_DEFINE_FORWARD

//==============================================================================
namespace tandro::test
{
ScopedRealtimeCheck::ScopedRealtimeCheck() noexcept
{
    // The first backtrace() of a process loads the unwinder; do that now, not
    // while recording an allocation.
    void* warm[2];
    ::backtrace (warm, 2);
    resolveForwarded();

    auto& s = state;
    startAllocations = s.allocations;
    startDeallocations = s.deallocations;
    startMallocs = s.mallocs;
    startMallocBytes = s.mallocBytes;
    startFrees = s.frees;
    startLocks = s.locks;
    startIo = s.io;
    startBytes = s.bytes;
    s.wantRecord = true;
    s.wantOther = true;
    ++s.depth;
}

ScopedRealtimeCheck::~ScopedRealtimeCheck()
{
    if (state.depth > 0)
        --state.depth;
    if (state.depth == 0)
    {
        state.wantRecord = false;
        state.wantOther = false;
    }
}

long ScopedRealtimeCheck::allocations() const noexcept
{
    seenAllocations = state.allocations - startAllocations;
    seenDeallocations = state.deallocations - startDeallocations;
    seenBytes = state.bytes - startBytes;
    seenMallocs = state.mallocs - startMallocs;
    seenFrees = state.frees - startFrees;
    seenLocks = state.locks - startLocks;
    seenIo = state.io - startIo;
    return seenAllocations;
}

long ScopedRealtimeCheck::mallocCalls() const noexcept
{
    allocations();
    return seenMallocs;
}

long ScopedRealtimeCheck::freeCalls() const noexcept
{
    allocations();
    return seenFrees;
}

long ScopedRealtimeCheck::lockWaits() const noexcept
{
    allocations();
    return seenLocks;
}

long ScopedRealtimeCheck::ioCalls() const noexcept
{
    allocations();
    return seenIo;
}

bool ScopedRealtimeCheck::seesMallocFamily() noexcept
{
    return TANDRO_WATCH_MALLOC != 0;
}

::testing::AssertionResult ScopedRealtimeCheck::realtimeSafe() const
{
    if (allocations() == 0 && seenDeallocations == 0 && seenMallocs == 0 && seenFrees == 0 && seenLocks == 0 && seenIo == 0)
        return ::testing::AssertionSuccess();
    Pause pause;
    return ::testing::AssertionFailure() << summary();
}

long ScopedRealtimeCheck::deallocations() const noexcept
{
    allocations();
    return seenDeallocations;
}

::testing::AssertionResult ScopedRealtimeCheck::allocationFree() const
{
    if (allocations() == 0 && seenDeallocations == 0 && seenMallocs == 0 && seenFrees == 0)
        return ::testing::AssertionSuccess();
    Pause pause;
    return ::testing::AssertionFailure() << summary();
}

std::size_t ScopedRealtimeCheck::bytesAllocated() const noexcept { return state.bytes - startBytes; }

std::size_t ScopedRealtimeCheck::mallocBytes() const noexcept { return state.mallocBytes - startMallocBytes; }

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
    const long mallocCount = seenMallocs, freeCount = seenFrees, lockCount = seenLocks, ioCount = seenIo;
    const bool haveOther = (mallocCount + freeCount + lockCount + ioCount) > 0 && state.otherKind != nullptr;
    const char* otherKind = state.otherKind;
    const int otherFrameCount = state.otherFrames;
    void* otherStack[maxFrames];
    for (int i = 0; i < otherFrameCount; ++i)
        otherStack[i] = state.otherStack[i];

    Pause pause; // the account itself allocates
    std::string text = std::to_string (newCount) + " allocation(s) of " + std::to_string (byteCount) + " byte(s) and "
                       + std::to_string (deleteCount) + " deallocation(s) on the real-time thread";
    text += ", " + std::to_string (mallocCount) + " malloc-family allocation(s), " + std::to_string (freeCount)
            + " free(s), " + std::to_string (lockCount) + " blocking lock or wait call(s) and " + std::to_string (ioCount)
            + " read/write call(s)";
    if (haveOther)
    {
        text += "; the first of those, " + std::string (otherKind) + ", from:";
        bool started = false;
        for (const auto& line : describeFrames (otherStack + 1, otherFrameCount - 1))
        {
            if (! started && (line.find ("noteEvent") != std::string::npos || line.find (otherKind) == 0))
                continue;
            if (started && (line.find ("testing::") == 0 || line.find (" testing::") != std::string::npos))
                break;
            started = true;
            text += "\n    " + line;
        }
    }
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

RealtimeCounts runAudioSideWhile (const std::function<void()>& audioSide, const std::function<void()>& messageSide,
                                  const std::function<void()>& prepare)
{
    std::atomic<bool> done { false };
    RealtimeCounts counts;
    std::thread audio ([&] {
        if (prepare)
            prepare();
        {
            ScopedRealtimeCheck check;
            audioSide();
            counts.allocations = check.allocations();
            counts.lockWaits = check.lockWaits();
        }
        done = true;
    });
    while (! done)
        messageSide();
    audio.join();
    return counts;
}
}
