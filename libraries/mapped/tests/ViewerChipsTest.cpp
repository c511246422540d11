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
