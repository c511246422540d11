#pragma once

// The tool dock's analysis tool: its "Analyze" button queues the analysis of
// the tracks selected in the browser (after asking "Are you sure you want to
// launch the analysis ?"), enabled only while the selection holds a
// collection track; its badge shows how many analyses are still queued
// (every 500 ms), shows "X" under the mouse, and a click on it cancels them.
//
// Threads: message thread only.

#include <gorvi/gorvi_ToolDock.h>

#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Delayed.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_RefConnectionPort.h>

#include <functional>

namespace druvo
{
class AnalysisTool : public juce::Component, public pipes::ComponentPortHolder
{
public:
    /** Tempo, beat grid, gain, peaks and length. */
    static constexpr uint32_t analysisParts = 47;

    class AnalysisButton : public gorvi::ToolActionButton
    {
    public:
        explicit AnalysisButton (AnalysisTool& tool);
        void performAction() override;

    private:
        AnalysisTool& tool;
    };

    class Badge : public juce::Button, private juce::Timer
    {
    public:
        Badge();
        ~Badge() override;
        /** The queued count, or "X" under the mouse; hidden at 0. */
        void update();
        const juce::String& getText() const noexcept { return text; }
        void clicked() override;
        void paintButton (juce::Graphics& g, bool over, bool down) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

    private:
        void timerCallback() override { update(); }
        juce::String text;
    };

    AnalysisTool();
    ~AnalysisTool() override;

    /** Asks "Are you sure you want to launch the analysis ?" (true: launch). */
    static bool askToLaunch();

    /** The rows selected in the browser. */
    pipes::Delayed<pipes::Input<pipes::RefConnectionPort<stuff::Rows>>> rowsInput { 250 };

    AnalysisButton& getButton() noexcept { return button; }
    Badge& getBadge() noexcept { return badge; }

    void resized() override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "AnalysisTool"; }

private:
    AnalysisButton button { *this };
    Badge badge;
};
} // namespace druvo
