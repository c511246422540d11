// A frame of 64 blinking lamps and 16 changing meters painting cached
// pictures into one image, with the heap allocations of a frame next to those
// of blitting the same pictures alone; and the cost of feeding a meter.

#include <skarn/skarn_Blinker.h>
#include <skarn/skarn_VuMeterDisplayBase.h>

#include "RealtimeCheck.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
juce::Image disc (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 14, 14, true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillEllipse (1.0f, 1.0f, 12.0f, 12.0f);
    return image;
}

struct Lamp : juce::Component, skarn::BlinkingElement
{
    Lamp (const juce::Image& onImage, const juce::Image& offImage) : on (onImage), off (offImage) {}
    void blinkStateChanged (bool) override { repaint(); }
    void paint (juce::Graphics& g) override { g.drawImageAt (isOn() ? on : off, 0, 0); }
    juce::Image on, off;
};

struct Meter : skarn::VuMeterDisplayBase
{
    Meter (const juce::Image& l, const juce::Image& u) : skarn::VuMeterDisplayBase (0.0, 1), lit (l), unlit (u) {}
    void paint (juce::Graphics& g) override
    {
        const auto level = juce::jlimit (0.0f, 1.0f, getChannel (0).value1);
        const int top = (int) ((1.0f - level) * (float) getHeight());
        g.drawImage (unlit, 0, 0, getWidth(), top, 0, 0, getWidth(), top);
        g.drawImage (lit, 0, top, getWidth(), getHeight() - top, 0, top, getWidth(), getHeight() - top);
    }
    juce::Image lit, unlit;
};

struct Panel : juce::Component
{
    Panel()
    {
        setSize (1024, 200);
        const auto on = disc (juce::Colours::red), off = disc (juce::Colours::darkgrey);
        juce::Image lit (juce::Image::ARGB, 10, 180, true), unlit (juce::Image::ARGB, 10, 180, true);
        lit.clear (lit.getBounds(), juce::Colours::orange);
        unlit.clear (unlit.getBounds(), juce::Colours::black);
        skarn::Blinker* blinkers[] = { skarn::VeryFastBlinker::getInstance(), skarn::FastBlinker::getInstance(),
                                       skarn::SlowBlinker::getInstance() };
        for (int i = 0; i < 64; ++i)
        {
            auto& lamp = lamps.emplace_back (std::make_unique<Lamp> (on, off));
            addAndMakeVisible (*lamp);
            lamp->setBounds (10 + (i % 32) * 20, 10 + (i / 32) * 20, 14, 14);
            blinkers[i % 3]->addElement (lamp.get());
        }
        for (int i = 0; i < 16; ++i)
        {
            auto& meter = meters.emplace_back (std::make_unique<Meter> (lit, unlit));
            addAndMakeVisible (*meter);
            meter->setBounds (680 + i * 20, 10, 10, 180);
        }
    }
    ~Panel() override
    {
        for (auto& l : lamps)
            l->detach();
    }
    std::vector<std::unique_ptr<Lamp>> lamps;
    std::vector<std::unique_ptr<Meter>> meters;
};

// The same pictures blitted by components that do nothing else.
struct BlitPanel : juce::Component
{
    struct Blit : juce::Component
    {
        juce::Image a, b;
        int split = -1;
        void paint (juce::Graphics& g) override
        {
            if (split < 0)
                g.drawImageAt (a, 0, 0);
            else
            {
                g.drawImage (b, 0, 0, getWidth(), split, 0, 0, getWidth(), split);
                g.drawImage (a, 0, split, getWidth(), getHeight() - split, 0, split, getWidth(), getHeight() - split);
            }
        }
    };
    explicit BlitPanel (Panel& source)
    {
        setSize (1024, 200);
        for (auto& l : source.lamps)
        {
            auto& b = blits.emplace_back (std::make_unique<Blit>());
            b->a = l->isOn() ? l->on : l->off;
            addAndMakeVisible (*b);
            b->setBounds (l->getBounds());
        }
        for (auto& m : source.meters)
        {
            auto& b = blits.emplace_back (std::make_unique<Blit>());
            b->a = m->lit;
            b->b = m->unlit;
            b->split = m->getHeight() / 2;
            addAndMakeVisible (*b);
            b->setBounds (m->getBounds());
        }
    }
    std::vector<std::unique_ptr<Blit>> blits;
};

// One framework instance for the whole run: the shared blinkers and the
// refresh manager are made once and never again after shut-down.
void initialiseOnce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI(); // kept until the process ends
    juce::ignoreUnused (juce);
}

long allocations (juce::Component& panel, juce::Image& target)
{
    juce::Graphics g (target);
    tandro::test::ScopedRealtimeCheck check;
    panel.paintEntireComponent (g, false);
    return check.allocations();
}
}

static void BM_BlinkingFrame (benchmark::State& state)
{
    initialiseOnce();
    {
        Panel panel;
        juce::Image target (juce::Image::ARGB, 1024, 200, true);
        auto* manager = skarn::RefreshManager::getInstance();
        int frame = 0;
        for (auto _ : state)
        {
            ++frame;
            skarn::VeryFastBlinker::getInstance()->timerCallback();
            for (size_t i = 0; i < panel.meters.size(); ++i)
                panel.meters[i]->setChannelValues (0, (float) ((frame + (int) i) % 100) / 100.0f, 0.0f, 0.0f, false);
            manager->runFrame();
            juce::Graphics g (target);
            panel.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (target.getPixelData());
        }
        for (auto& m : panel.meters)
            m->setChannelValues (0, 0.5f, 0.0f, 0.0f, false);
        allocations (panel, target);
        const long widgets = allocations (panel, target);
        BlitPanel blits (panel);
        allocations (blits, target);
        state.counters["widget_allocs_per_frame"] = (double) widgets;
        state.counters["blit_allocs_per_frame"] = (double) allocations (blits, target);
    }
}
BENCHMARK (BM_BlinkingFrame)->Unit (benchmark::kMicrosecond);

static void BM_SetChannelValuesUncontended (benchmark::State& state)
{
    initialiseOnce();
    {
        Meter meter ({}, {});
        float v = 0.0f;
        for (auto _ : state)
        {
            v = v > 1.0f ? 0.0f : v + 0.001f;
            meter.setChannelValues (0, v, v, 0.0f, false);
        }
    }
}
BENCHMARK (BM_SetChannelValuesUncontended);
