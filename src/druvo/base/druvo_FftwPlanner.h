#pragma once

// FFTW's planner is one per process and not thread-safe, while its plans run
// safely side by side on new arrays. Whoever makes or destroys a plan holds
// this lock.

#include <mutex>

namespace druvo
{
std::mutex& fftwPlannerLock();
} // namespace druvo
