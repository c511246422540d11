#pragma once

// The block the effect benchmarks render.

namespace fxbench
{
constexpr int blockFrames = 256;
constexpr double sampleRate = 48000.0;
}
