#pragma once

// The rate and block length that most engine tests render at.

namespace druvo::test
{
constexpr double testRate = 44100.0;
constexpr int blockSize = 256;
}
