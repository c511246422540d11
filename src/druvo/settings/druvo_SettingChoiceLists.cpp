#include <druvo/settings/druvo_SettingChoiceLists.h>
#include <druvo/base/druvo_SyncModes.h>

#include <core/core_MessageThread.h>

namespace druvo
{
void fillLineLevelList (juce::StringArray& list)
{
    list.add (juce::translate ("Line"));
    list.add (juce::translate ("Phono"));
}

void fillCrossfaderCurveList (juce::StringArray& list)
{
    list.addArray ({ "Custom", "Constant Volume", "Constant Power", "Mix" });
}

void fillSyncModeList (juce::StringArray& list)
{
    auto* modes = SyncModes::getInstance();
    for (int32_t id = 0; id < 3; ++id)
        list.add (modes != nullptr ? modes->getName (id) : juce::String());
}

juce::StringArray& getLanguageList()
{
    CORE_ASSERT_MESSAGE_THREAD;
    static juce::StringArray languages;
    languages.addIfNotAlreadyThere ("English");
    return languages;
}
} // namespace druvo
