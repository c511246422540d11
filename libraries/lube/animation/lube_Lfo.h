#pragma once

// A low-frequency oscillator stage: turns the time on its time input into a
// periodic value, optionally for a given number of cycles after which it holds
// the waveform's end value.

#include <pipes/pipes_EnumPort.h>
#include <pipes/pipes_Filter.h>
#include <pipes/pipes_FloatPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_TimePort.h>
#include <pipes/pipes_TriggerPort.h>

#include <array>
#include <memory>

namespace lube
{
class Lfo : public pipes::Filter
{
public:
    enum WaveformIndex
    {
        sawToothDown = 0,
        sawToothUp = 1,
        triangle = 2,
        square = 3,
        sine = 4
    };

    class Waveform
    {
    public:
        virtual ~Waveform() = default;
        virtual float getValue (float phase) const = 0;
    };

    Lfo();
    ~Lfo() override;

    juce::String getFilterName() const override { return "Lfo"; }
    void process() override;
    void portChanged (pipes::ConnectionPortBase* port) override;

    /** Amplitude times the selected waveform at the phase, plus the offset. */
    float getValue (float phase);

    /** Whether the requested cycles have all run (only with cycles >= 1):
        the output then holds the end value. */
    bool isFinished() const noexcept { return finished; }

    pipes::Input<pipes::TriggerPort> trigger { *this };
    pipes::Input<pipes::TimePort> time { *this };
    pipes::Input<pipes::EnumPort> waveform;
    pipes::Input<pipes::IntPort> period;
    pipes::Input<pipes::FloatPort> offset;
    pipes::Input<pipes::FloatPort> amplitude;
    pipes::Input<pipes::FloatPort> phase;
    pipes::Input<pipes::IntPort> cycles;
    pipes::Output<pipes::FloatPort> value { *this };

private:
    std::array<std::unique_ptr<Waveform>, 5> waveforms;
    int64_t startTime = -1;
    bool finished = false;
};
}
