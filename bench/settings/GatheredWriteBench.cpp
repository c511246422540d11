// What a gathered write of the settings file costs the message thread (the
// copy of every setting and the document's bytes; the disk is the writer's
// thread's), and what the whole, flushed write costs the writer's thread, for
// a catalogue the size of the program's (about 400 settings, a few of them
// XML documents such as the skin's store).

#include <settings/settings_FileWriter.h>
#include <settings/settings_PropertyEditor.h>
#include <settings/settings_SettingsFile.h>
#include <settings/settings_SettingsProvider.h>

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
class Catalogue : public settings::SettingsProvider
{
public:
    explicit Catalogue (int n) : count (n) {}
    int32_t getNumSettings() override { return count; }
    void getSettingIds (juce::Array<int32_t>& ids) override
    {
        for (int32_t id = 1; id <= count; ++id)
            ids.add (id);
    }
    void describeSetting (int32_t id, settings::Setting& record) override
    {
        // Mostly numbers and flags, some texts, one in fifty an XML document.
        settings::PropertyValue value;
        if (id % 50 == 0)
            value = settings::PropertyValue (juce::String ("<store>") + juce::String::repeatedString ("<VALUE name=\"k\" val=\"v\"/>", 40) + "</store>");
        else if (id % 5 == 0)
            value = settings::PropertyValue (juce::String ("/home/dj/Music/folder ") + juce::String (id));
        else if (id % 2 == 0)
            value = settings::PropertyValue ((int32_t) id);
        else
            value = settings::PropertyValue (id % 3 == 0);
        record.define ("setting " + juce::String (id), value, {}, "General", new settings::DefaultPropertyEditor());
    }

private:
    int count;
};

struct BenchFile : settings::SettingsFile
{
    using settings::SettingsFile::SettingsFile;
    double nowMs() const override { return clock; }
    void countdownEnds() { timerCallback(); }
    double clock = 0;
};

void BM_GatheredWriteOnTheMessageThread (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::TemporaryFile file (".settings");
    {
        settings::CmdLineOptions none;
        BenchFile settingsFile (none, file.getFile());
        Catalogue catalogue ((int) state.range (0));
        settingsFile.addProvider (catalogue);
        settingsFile.loadStage (false, false);
        settingsFile.loadStage (true, true);
        int32_t value = 0;
        for (auto _ : state)
        {
            settingsFile.setValue (2, settings::PropertyValue (++value));
            settingsFile.clock += settings::SettingsFile::minimumWriteSpacingMs;
            settingsFile.countdownEnds();
        }
        settingsFile.waitUntilWritten();
    }
}
BENCHMARK (BM_GatheredWriteOnTheMessageThread)->ArgName ("settings")->Arg (100)->Arg (400)->Unit (benchmark::kMicrosecond);

void BM_WholeFlushedWriteOnTheWritersThread (benchmark::State& state)
{
    const juce::TemporaryFile file (".settings");
    const std::string bytes ((size_t) state.range (0), 'x');
    for (auto _ : state)
        if (settings::FileWriter::writeWhole (file.getFile(), bytes.data(), bytes.size()).failed())
            state.SkipWithError ("the file could not be written");
}
BENCHMARK (BM_WholeFlushedWriteOnTheWritersThread)->ArgName ("bytes")->Arg (30000)->Unit (benchmark::kMicrosecond);
} // namespace
