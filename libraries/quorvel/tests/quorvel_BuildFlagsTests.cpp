// The build switches and what they change: the splash screen's banner, the
// numbered edition flags and the settings of the parts a build leaves out
// (the CDJ documents: EditionProgram.TheFamilyClassAnswersWhatTheEditionDoesNotReplace).

#include <quorvel/quorvel_BuildFlags.h>
#include <quorvel/quorvel_TandroDjKvProgram.h>

#include <druvo/base/druvo_SettingIds.h>

#include "CaseTable.h"
#include "quorvel_EditionTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
// The release build with its settings step opened for the test.
class ReleaseWithProviders final : public TandroDjKvReleaseProgram
{
public:
    using TandroDjKvReleaseProgram::registerApplicationProvider;
};

} // namespace

TEST (BuildFlags, ThisProgramSetsNoneAndItsSplashShowsNoBanner)
{
    const auto& f = quorvel::buildFlags;
    EXPECT_FALSE (f.preRelease || f.testBuild || f.alpha || f.cdjHidSupport || f.remoteControl || f.videoPlugin);
    EXPECT_EQ (quorvel::splashBannerText(), "");
    // The numbered view of the same record.
    for (int number = -1; number <= 8; ++number)
        EXPECT_FALSE (quorvel::QuorvelProgram::getEditionFlag (number)) << number;
}

TEST (BuildFlags, TheBannerOfEachBuildChannel)
{
    const struct
    {
        bool preRelease, testBuild, alpha;
        const char* banner;
    } cases[] = {
        { false, false, false, "" },
        { false, false, true, "" },
        { false, true, false, "BETA VERSION" },
        { false, true, true, "ALPHA VERSION" },
        { true, false, false, "PRE-RELEASE VERSION" },
        { true, true, true, "PRE-RELEASE VERSION" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        quorvel::BuildFlags flags;
        flags.preRelease = c.preRelease;
        flags.testBuild = c.testBuild;
        flags.alpha = c.alpha;
        EXPECT_EQ (quorvel::splashBannerText (flags), c.banner);
    }
}

TEST (BuildFlags, TheRemoteControlAndVideoPluginSettingsStayHidden)
{
    ScopedFakeAudio audio;
    ReleaseWithProviders program;
    settings::SettingsManager manager;
    program.registerApplicationProvider (manager);
    for (const int32_t id : { druvo::SettingIds::nolvaEnabled, druvo::SettingIds::nolvaAuthorizedDevices,
                              druvo::SettingIds::useVideoPlugin, druvo::SettingIds::pluginSettingsBlob })
    {
        SCOPED_TRACE (juce::String::toHexString (id));
        const auto* record = manager.findSetting (id);
        ASSERT_NE (record, nullptr);
        EXPECT_FALSE (record->isPersistent());
    }
    EXPECT_TRUE (manager.findSetting (druvo::SettingIds::language)->isPersistent());
    // Neither group is offered as a page.
    EXPECT_FALSE (manager.hasRemotePage());
    EXPECT_FALSE (manager.hasVideoPage());
}
