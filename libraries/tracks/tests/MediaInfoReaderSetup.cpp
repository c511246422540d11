// The test program does not sit beside the MediaInfo reader as the program
// does: every test reads videos through the reader this build made.

#include <tracks/tracks_FormatTaggers.h>

#include <gtest/gtest.h>

namespace tandro::test
{
const char* mediaInfoReaderPath() noexcept;
}

namespace
{
struct BuiltMediaInfoReader : ::testing::Environment
{
    void SetUp() override { tracks::setMediaInfoReader (juce::File (tandro::test::mediaInfoReaderPath())); }
};
[[maybe_unused]] ::testing::Environment* const builtMediaInfoReader = ::testing::AddGlobalTestEnvironment (new BuiltMediaInfoReader);
} // namespace
