// One frame of a mixer-like panel painted into a 1280 x 300 image: 8 meters,
// 16 lamps, 16 buttons with sliced pictures and 4 knobs with a value ring
// that turn every frame. The counters give the heap allocations per frame of
// the meters, lamps and buttons next to those of a panel of the same shape
// that only blits the same cached pictures, and those of the knobs.

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include "RealtimeCheck.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A meter: its lit and unlit pictures are made on a new size only.
struct Meter : juce::Component
{
    void resized() override
    {
        if (auto* lf = dynamic_cast<druvo::DruvoLookAndFeel*> (&getLookAndFeel()))
            lf->renderMeterImages (*this, lit, unlit, getWidth(), getHeight(), 3, 1, false, true);
    }
    void paint (juce::Graphics& g) override
    {
        const int litTop = (int) ((1.0f - level) * (float) getHeight());
        g.drawImage (unlit, 0, 0, getWidth(), litTop, 0, 0, getWidth(), litTop);
        g.drawImage (lit, 0, litTop, getWidth(), getHeight() - litTop, 0, litTop, getWidth(), getHeight() - litTop);
    }
    juce::Image lit, unlit;
    float level = 0.6f;
};

struct Lamp : juce::Component
{
    void resized() override
    {
        if (auto* lf = dynamic_cast<druvo::DruvoLookAndFeel*> (&getLookAndFeel()))
            lf->renderLedImages (*this, on, off, getWidth(), getHeight(), 1);
    }
    void paint (juce::Graphics& g) override { g.drawImageAt (lit ? on : off, 0, 0); }
    juce::Image on, off;
    bool lit = false;
};

// The baseline: a component that only blits pictures it was given, as the
// widget it stands for blits its cached pictures.
struct Blit : juce::Component
{
    struct Draw
    {
        juce::Image image;
        juce::Rectangle<int> source, destination;
    };
    void paint (juce::Graphics& g) override
    {
        for (const auto& d : draws)
        {
            if (d.source == d.image.getBounds() && d.destination.getWidth() == d.image.getWidth()
                && d.destination.getHeight() == d.image.getHeight())
                g.drawImageAt (d.image, d.destination.getX(), d.destination.getY());
            else
                g.drawImage (d.image, d.destination.getX(), d.destination.getY(), d.destination.getWidth(), d.destination.getHeight(),
                             d.source.getX(), d.source.getY(), d.source.getWidth(), d.source.getHeight());
        }
    }
    std::vector<Draw> draws;
};

juce::Image face (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF606060), 0.0f, 0.0f, juce::Colour (0xFF202020), 0.0f, (float) h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    return image;
}

struct Panel : juce::Component
{
    Panel()
    {
        lf.setImage (146, face (30, 24));
        juce::Image strip (juce::Image::ARGB, 64 * 48, 48, true);
        {
            juce::Graphics g (strip);
            for (int i = 0; i < 64; ++i)
            {
                g.setColour (juce::Colour (0xFF303030));
                g.fillEllipse ((float) (i * 48 + 6), 6.0f, 36.0f, 36.0f);
            }
        }
        lf.setFilmStripForSlot9 (frames, strip, 48, 48);
        juce::Image ring (juce::Image::ARGB, 48, 48, true);
        {
            juce::Graphics g (ring);
            g.setColour (juce::Colours::white);
            g.drawEllipse (2.0f, 2.0f, 44.0f, 44.0f, 4.0f);
        }
        lf.setImage (139, ring);
        setLookAndFeel (&lf);
        setSize (1280, 300);

        for (int i = 0; i < 8; ++i)
        {
            auto& m = meters.emplace_back (std::make_unique<Meter>());
            addAndMakeVisible (*m);
            m->setBounds (20 + i * 30, 20, 12, 260);
        }
        for (int i = 0; i < 16; ++i)
        {
            auto& l = lamps.emplace_back (std::make_unique<Lamp>());
            l->lit = i % 2 == 0;
            addAndMakeVisible (*l);
            l->setBounds (300 + (i % 8) * 24, 20 + (i / 8) * 24, 16, 16);
        }
        for (int i = 0; i < 16; ++i)
        {
            auto& b = buttons.emplace_back (std::make_unique<druvo::DruvoButton> ("B", 2));
            addAndMakeVisible (*b);
            b->setBounds (520 + (i % 4) * 110, 20 + (i / 4) * 40, 100, 30);
        }
        for (int i = 0; i < 4; ++i)
        {
            auto& k = knobs.emplace_back (std::make_unique<druvo::DruvoSlider>());
            k->setSliderStyle (juce::Slider::RotaryVerticalDrag);
            k->setRange (0.0, 1.0);
            addAndMakeVisible (*k);
            k->setBounds (980 + i * 70, 40, 48, 48);
        }
    }
    ~Panel() override { setLookAndFeel (nullptr); }

    void setKnobsVisible (bool visible)
    {
        for (auto& k : knobs)
            k->setVisible (visible);
    }
    void setStaticWidgetsVisible (bool visible)
    {
        for (auto& m : meters) m->setVisible (visible);
        for (auto& l : lamps) l->setVisible (visible);
        for (auto& b : buttons) b->setVisible (visible);
    }

    druvo::DruvoLookAndFeel lf;
    skarn::ImageMap frames;
    std::vector<std::unique_ptr<Meter>> meters;
    std::vector<std::unique_ptr<Lamp>> lamps;
    std::vector<std::unique_ptr<druvo::DruvoButton>> buttons;
    std::vector<std::unique_ptr<druvo::DruvoSlider>> knobs;
};

// The same children, each blitting the cached pictures the real widget blits.
struct BlitPanel : juce::Component
{
    explicit BlitPanel (Panel& source)
    {
        setSize (1280, 300);
        auto add = [this] (juce::Component& c, std::vector<Blit::Draw> draws)
        {
            auto& b = blits.emplace_back (std::make_unique<Blit>());
            b->draws = std::move (draws);
            addAndMakeVisible (*b);
            b->setBounds (c.getBounds());
        };
        for (auto& m : source.meters)
        {
            const int w = m->getWidth(), h = m->getHeight(), top = (int) ((1.0f - m->level) * (float) h);
            add (*m, { { m->unlit, { 0, 0, w, top }, { 0, 0, w, top } }, { m->lit, { 0, top, w, h - top }, { 0, top, w, h - top } } });
        }
        for (auto& l : source.lamps)
            add (*l, { { l->lit ? l->on : l->off, l->on.getBounds(), l->on.getBounds() } });
        for (auto& b : source.buttons)
        {
            const auto& cache = b->getSlicedBackground().getCache();
            add (*b, { { cache, cache.getBounds(), cache.getBounds() } });
        }
    }
    std::vector<std::unique_ptr<Blit>> blits;
};

long allocationsOfOneFrame (juce::Component& panel, juce::Image& target)
{
    juce::Graphics g (target);
    tandro::test::ScopedRealtimeCheck check;
    panel.paintEntireComponent (g, false);
    return check.allocations();
}
}

static void BM_PanelFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Panel panel;
    juce::Image target (juce::Image::ARGB, 1280, 300, true);
    float value = 0.0f;
    for (auto _ : state)
    {
        value = std::fmod (value + 0.013f, 1.0f);
        for (auto& k : panel.knobs)
            k->setValue (value, juce::dontSendNotification);
        juce::Graphics g (target);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (target.getPixelData());
    }

    // Heap allocations per frame, counted after the loop.
    panel.setKnobsVisible (false);
    allocationsOfOneFrame (panel, target);
    const long widgets = allocationsOfOneFrame (panel, target);
    BlitPanel blits (panel);
    allocationsOfOneFrame (blits, target);
    const long blitsOnly = allocationsOfOneFrame (blits, target);
    panel.setStaticWidgetsVisible (false);
    panel.setKnobsVisible (true);
    allocationsOfOneFrame (panel, target);
    long knobs = 0;
    for (int i = 0; i < 4; ++i)
    {
        for (auto& k : panel.knobs)
            k->setValue (std::fmod (value + 0.013f * (float) (i + 1), 1.0f), juce::dontSendNotification);
        knobs = std::max (knobs, allocationsOfOneFrame (panel, target));
    }
    state.counters["widget_allocs_per_frame"] = (double) widgets;
    state.counters["blit_allocs_per_frame"] = (double) blitsOnly;
    state.counters["knob_allocs_per_frame"] = (double) knobs;
}
BENCHMARK (BM_PanelFrame)->Unit (benchmark::kMicrosecond);
