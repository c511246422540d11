#include <mapped/mapped_ViewerChips.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace mapped;

namespace
{
bool closeTo (const std::vector<juce::Point<float>>& a, const std::vector<juce::Point<float>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].getDistanceFrom (b[i]) > 0.01f)
            return false;
    return true;
}
} // namespace

TEST (CommandViewer, OneWindowAndCommandsOnlyWhileItIsOpen)
{
    CommandViewer viewer;
    auto& chip = viewer.getViewerChip();
    const control::ControlCommand command (control::ControlAddress (1, 1, 0, 1), control::ControlAction());
    chip.input->setCommand (command); // no window: dropped

    viewer.showWindow();
    auto* window = viewer.getWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Command Viewer");
    viewer.showWindow();
    EXPECT_EQ (viewer.getWindow(), window); // one window only
    ASSERT_NE (chip.getViewer(), nullptr);
    EXPECT_TRUE (chip.getViewer()->isEmpty());

    chip.input->setCommand (command);
    const auto text = chip.getViewer()->getText();
    const auto expectedTail = " : command code: " + command.toString() + "\n";
    EXPECT_TRUE (text.endsWith (expectedTail)) << text;
    // The time of day on a 12-hour clock comes first ("2:05:07pm").
    const auto time = text.upToFirstOccurrenceOf (" : ", false, false);
    EXPECT_TRUE (time.endsWithIgnoreCase ("am") || time.endsWithIgnoreCase ("pm")) << time;
    EXPECT_EQ (time.removeCharacters (":apm ").containsOnly ("0123456789"), true) << time;

    window->closeButtonPressed();
    EXPECT_EQ (viewer.getWindow(), nullptr);
    EXPECT_EQ (chip.getViewer(), nullptr);
    chip.input->setCommand (command); // dropped, nothing to write to

    viewer.showWindow();
    ASSERT_NE (chip.getViewer(), nullptr);
    EXPECT_TRUE (chip.getViewer()->isEmpty());
    chip.input->setCommand (command);
    EXPECT_EQ (chip.getViewer()->getText().indexOf ("command code: "), chip.getViewer()->getText().lastIndexOf ("command code: "));
    EXPECT_TRUE (chip.getViewer()->getText().endsWith (expectedTail));
}

TEST (NormalHistory, TheCurveStepsOverTheLastSecond)
{
    const juce::Rectangle<float> area (0, 0, 1000, 100);
    const juce::int64 now = 100000;
    std::vector<NormalHistoryChip::Sample> samples { { now - 900, 0.0f }, { now - 100, 1.0f } };
    auto path = HistoryComponent::makeCurve (samples, now, area);
    juce::Path::Iterator it (path);
    std::vector<juce::Point<float>> points;
    while (it.next())
        points.push_back ({ it.x1, it.y1 });
    const std::vector<juce::Point<float>> expected { { 1000, 0 }, { 1000, 0 }, { 900, 0 }, { 900, 100 }, { 100, 100 } };
    EXPECT_TRUE (closeTo (points, expected));

    samples.insert (samples.begin(), { now - 1500, 0.5f });
    path = HistoryComponent::makeCurve (samples, now, area);
    juce::Path::Iterator more (path);
    points.clear();
    while (more.next())
        points.push_back ({ more.x1, more.y1 });
    ASSERT_EQ (points.size(), 7u);
    EXPECT_TRUE (closeTo ({ points[5], points[6] }, { { 100, 50 }, { 0, 50 } })); // on to the left edge, where it ends

    EXPECT_TRUE (HistoryComponent::makeCurve ({ { now, 1.0f } }, now, area).isEmpty());
}

TEST (NormalHistory, OnlyTheSamplesThePlotCanReachAreKept)
{
    NormalHistoryChip chip;
    for (juce::int64 t = 0; t <= 5000; t += 100)
        chip.addSample (t, 0.5f);
    // The last second and the first sample before it.
    ASSERT_FALSE (chip.getSamples().empty());
    EXPECT_EQ (chip.getSamples().front().time, 3900);
    EXPECT_EQ (chip.getSamples().back().time, 5000);
    chip.input->setValue (0.25f);
    EXPECT_FLOAT_EQ (chip.getSamples().back().value, 0.25f);
}

TEST (NormalHistory, TheOscilloscopeOpensOnceAndCloses)
{
    NormalHistory history;
    history.showWindow();
    auto* window = history.getWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Oscilloscope");
    EXPECT_EQ (window->getWidth(), 400);
    history.showWindow();
    EXPECT_EQ (history.getWindow(), window);
    window->closeButtonPressed();
    EXPECT_EQ (history.getWindow(), nullptr);
    history.showWindow(); // left open: the wrapper deletes it
}

TEST (ViewerChips, RegisteredWithThePlugin)
{
    core::Ref<Plugin> plugin (new Plugin);
    registerViewerChips (*plugin);
    core::Ref<mapped::Chip> history (plugin->create ("NormalHistory")), viewer (plugin->create ("CommandViewer"));
    ASSERT_NE (history, nullptr);
    ASSERT_NE (viewer, nullptr);
    EXPECT_EQ (history->getClassName(), "NormalHistory");
    EXPECT_EQ (viewer->getClassName(), "CommandViewer");
    EXPECT_NE (history->getMappingChip()->findInputPin ("input"), nullptr);
}

TEST (ViewerChips, TheTestChipsAreRegisteredWithoutWindows)
{
    core::Ref<Plugin> plugin (new Plugin);
    registerViewerChips (*plugin);
    core::Ref<mapped::Chip> mapping (plugin->create ("MappingTest")), mapped (plugin->create ("MappedTest"));
    ASSERT_NE (mapping, nullptr);
    ASSERT_NE (mapped, nullptr);
    EXPECT_EQ (mapping->getClassName(), "MappingTestChip");
    EXPECT_EQ (mapped->getClassName(), "MappedTestChip");
    EXPECT_EQ (plugin->create ("MappingTestChip"), nullptr);
    EXPECT_EQ (mapping->getMappingChip()->getInputPins().size(), 6);
    EXPECT_EQ (mapped->getMappingChip()->getInputPins().size(), 11);
    // Two of one class share nothing.
    core::Ref<mapped::Chip> other (plugin->create ("MappedTest"));
    ASSERT_TRUE (other->getMappingChip()->findInputPin ("logicIn")->parse ("on", true));
    EXPECT_EQ (mapped->getMappingChip()->findOutputPin ("logicOut")->toText(), "off");
    mapped->showWindow(); // none to show
    for (const auto& name : { "MappingTest", "MappedTest" })
        EXPECT_TRUE (getCatalogueNames().contains (name)) << name;
}

TEST (MappedTest, AnActionPairChangesAndEveryOtherOutputIsSentAgain)
{
    core::Ref<mapped::TestChip> chip (new mapped::TestChip);
    const auto& inputs = chip->getInputPins();
    const auto& outputs = chip->getOutputPins();
    struct Pair
    {
        const char* name;
        const char* initial;
    };
    const Pair actions[] = { { "action", "Trigger" }, { "logicAction", "SetLogic" }, { "normalAction", "SetNormal" },
                             { "polarAction", "SetPolar" }, { "realAction", "SetReal" } };
    ASSERT_EQ (inputs.size(), 11);
    ASSERT_EQ (outputs.size(), 11);
    // After the base's six pairs, in order.
    EXPECT_EQ (inputs.nameAt (5), "doublesIn");
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (inputs.nameAt (6 + i), juce::String (actions[i].name) + "In");
        EXPECT_EQ (outputs.nameAt (6 + i), juce::String (actions[i].name) + "Out");
        EXPECT_EQ (inputs.at (6 + i)->toText(), actions[i].initial);
    }

    struct Announced : mapping::ChipPinListener
    {
        void pinValueChanged (mapping::ChipPin* p) override { seen.emplace_back (p, p->toText()); }
        std::vector<std::pair<mapping::ChipPin*, juce::String>> seen;
    } announced;
    for (int i = 0; i < outputs.size(); ++i)
        outputs.at (i)->addListener (&announced);
    auto* real = dynamic_cast<control::RealActionKindPin*> (chip->findInputPin ("realActionIn").get());
    ASSERT_NE (real, nullptr);
    ASSERT_TRUE (real->parse ("AddReal", true));
    ASSERT_EQ (announced.seen.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (announced.seen[(size_t) i].first, outputs.at (i)) << i;
    EXPECT_EQ (announced.seen[10].second, "AddReal");
    EXPECT_EQ (announced.seen[9].second, "SetPolar");
    EXPECT_EQ (announced.seen[6].second, "Trigger");
    EXPECT_EQ (announced.seen[5].second, "[0.25, 0, 0.55, 0.3]");
    // A kind of another value type is no choice of the pin.
    EXPECT_FALSE (real->parse ("SetLogic", true));
    EXPECT_EQ (chip->findOutputPin ("realActionOut")->toText(), "AddReal");
    for (int i = 0; i < outputs.size(); ++i)
        outputs.at (i)->removeListener (&announced);
}
