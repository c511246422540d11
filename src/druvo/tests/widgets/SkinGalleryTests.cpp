#include "GuiTestSupport.h"
#include "ScopedEngine.h"
#include "TestSupport.h"

#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_LevelMeter.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Every widget twice, in state 0 and in state 1, laid out in rows.
class SkinGalleryBoard : public juce::Component
{
public:
    void add (std::unique_ptr<juce::Component> first, std::unique_ptr<juce::Component> second)
    {
        if (first == nullptr || second == nullptr)
            return;
        setState (*first, 0);
        setState (*second, 1);
        for (auto* w : { first.get(), second.get() })
        {
            w->setSize (preferredWidth (*w), preferredHeight (*w));
            addAndMakeVisible (*w);
        }
        pairs.push_back ({ std::move (first), std::move (second) });
    }

    void layOut (int width)
    {
        int x = 4, y = 4, rowHeight = 0;
        for (auto& [a, b] : pairs)
        {
            const int pairWidth = a->getWidth() + b->getWidth() + 12;
            if (x + pairWidth > width)
            {
                x = 4;
                y += rowHeight + 8;
                rowHeight = 0;
            }
            a->setTopLeftPosition (x, y);
            b->setTopLeftPosition (x + a->getWidth() + 2, y);
            x += pairWidth;
            rowHeight = juce::jmax (rowHeight, a->getHeight(), b->getHeight());
        }
        setSize (width, y + rowHeight + 4);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF1B1C1E)); }

    size_t size() const noexcept { return pairs.size(); }

private:
    static void setState (juce::Component& w, int state)
    {
        if (auto* b = dynamic_cast<druvo::DruvoButton*> (&w))
            b->setState (juce::jmin (state, b->getNumStates() - 1), false);
        else if (auto* s = dynamic_cast<juce::Slider*> (&w))
        {
            s->setRange (0.0, 1.0);
            s->setValue (state == 0 ? 0.2 : 0.8, juce::dontSendNotification);
        }
        else if (auto* m = dynamic_cast<druvo::ContinuousStereoVuMeter*> (&w))
        {
            const float level = state == 0 ? std::pow (10.0f, -30.0f / 20.0f) : std::pow (10.0f, -3.0f / 20.0f);
            m->setChannel (0, level, level * 1.3f, 1.0f, false);
            m->setChannel (1, level * 0.7f, level, 0.6f, false);
        }
        else if (auto* c = dynamic_cast<juce::ComboBox*> (&w))
            c->setSelectedItemIndex (state, juce::dontSendNotification);
        else if (auto* l = dynamic_cast<juce::Label*> (&w))
            l->setText (state == 0 ? "0.00" : "1.00", juce::dontSendNotification);
    }

    static juce::Image firstPicture (druvo::DruvoButton& b)
    {
        for (int key : { 0, 1, 21 })
            if (b.getImageAt (key).isValid())
                return b.getImageAt (key);
        return {};
    }

    static juce::Rectangle<int> preferred (juce::Component& w)
    {
        if (auto* m = dynamic_cast<druvo::SegmentedStereoVuMeter*> (&w))
            return m->isVertical() ? juce::Rectangle<int> (23, 98) : juce::Rectangle<int> (114, 15);
        if (auto* b = dynamic_cast<druvo::DruvoButton*> (&w))
        {
            const auto p = firstPicture (*b);
            return p.isValid() ? juce::Rectangle<int> (juce::jmax (p.getWidth(), b->getImageAt (21).getWidth()), p.getHeight())
                               : juce::Rectangle<int> (60, 22);
        }
        if (auto* s = dynamic_cast<juce::Slider*> (&w))
        {
            if (s->isRotary())
                return { 29, 30 };
            if (auto* look = dynamic_cast<druvo::DruvoLookAndFeel*> (&s->getLookAndFeel()))
            {
                if (dynamic_cast<druvo::SeekSliderLookAndFeel*> (look) != nullptr)
                    return { 54, 31 };
                if (look->getImage (3).isValid())
                    return { 43, look->getImage (3).getHeight() };
                if (look->getImage (0).isValid())
                    return { look->getImage (0).getWidth(), 43 };
            }
            return { 60, 20 };
        }
        if (dynamic_cast<juce::ComboBox*> (&w) != nullptr)
            return w.getName() == "pitchRangeSelector" ? juce::Rectangle<int> (47, 14) : juce::Rectangle<int> (110, 26);
        if (w.getWidth() == 0 && w.getHeight() == 0 && dynamic_cast<juce::Label*> (&w) == nullptr
            && dynamic_cast<juce::ComboBox*> (&w) == nullptr && w.getNumChildComponents() == 0)
            return { 16, 17 };
        if (dynamic_cast<juce::Label*> (&w) == nullptr)
            return { 90, 31 };
        return { 60, 20 };
    }
    static int preferredWidth (juce::Component& w) { return preferred (w).getWidth(); }
    static int preferredHeight (juce::Component& w) { return preferred (w).getHeight(); }

    std::vector<std::pair<std::unique_ptr<juce::Component>, std::unique_ptr<juce::Component>>> pairs;
};

template <typename Make>
void addTwice (SkinGalleryBoard& board, Make make)
{
    board.add (make(), make());
}
}

TEST (SkinGallery, EveryWidgetOfBothDeckSkinsAndTheMixerSkin)
{
    druvo::test::ScopedEngine engine;
    druvo::DefaultPlayerSkin deck;
    druvo::DefaultMixerSkin mixer;
    SkinGalleryBoard board;
    druvo::DruvoLookAndFeel programLook; // the main window's look-and-feel in the program
    board.setLookAndFeel (&programLook);
    const druvo::PlayerSkin::Entries entries { { "Echo", true }, { "Flanger", true }, { "Off", false } };
    for (bool isA : { true, false })
    {
        using S = druvo::DefaultPlayerSkin;
        for (auto op : { &S::createPlayPauseButton, &S::createCuePauseButton, &S::createFlexibleButton,
                         &S::createRelativeButton, &S::createAbsoluteButton, &S::createSyncButton, &S::createVinylModeButton,
                         &S::createZoomInButton, &S::createZoomOutButton, &S::createZoomResetButton, &S::createScrollModeButton,
                         &S::createPitchModeButton, &S::createPitchBendUpButton, &S::createPitchBendDownButton,
                         &S::createPitchResetButton, &S::createDefineDownBeatButton, &S::createShrinkBeatIntervalsButton,
                         &S::createExpandBeatIntervalsButton, &S::createCreateGridButton, &S::createRemoveGridButton,
                         &S::createMoveGridLeftButton, &S::createMoveGridRightButton, &S::createDoubleBpmButton,
                         &S::createHalveBpmButton, &S::createClearAnalyzeBeatGridButton, &S::createHideShowGridEditButton,
                         &S::createLoopButton, &S::createLoopInButton, &S::createLoopOutButton,
                         &S::createSmartSeekBackwardButton, &S::createSmartSeekForwardButton,
                         &S::createAutoLoopDecrementButton, &S::createAutoLoopIncrementButton, &S::createMiniFxButton,
                         &S::createCuePlayButton, &S::createReverseButton, &S::createMatchButton })
            addTwice (board, [&] { return std::unique_ptr<juce::Component> ((deck.*op) (isA)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createAutoLoopDisplay (isA)); });
        for (int i : { 0, 3 })
        {
            addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createLocatorButton (i, isA)); });
            addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createDelocatorButton (i, isA)); });
        }
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createPitchSlider (isA)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createSeekLengthSlider (isA)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createTrackGainKnob (isA)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createPitchRangeSelector (isA)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createFocusIndicator (isA)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createBpmEditor (isA)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createTimeDisplay (isA)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createPitchDisplay (isA)); });
    }
    addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createMiniFxAmountKnob()); });
    addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createMiniFxSelector (entries)); });
    addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createMiniFxInputSelector (entries, { 1, 2, 3 })); });
    addTwice (board, [&] { return std::unique_ptr<juce::Component> (deck.createAutoLoopSizeButton ("1/4", true)); });

    addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createCrossfader()); });
    addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createSnapButton()); });
    addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createQuantizeButton()); });
    addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createVuMeter (-1)); });
    for (int kind = 5; kind <= 7; ++kind)
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createKnob (kind, -1)); });
    for (int channel = 0; channel < 4; ++channel)
    {
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createChannelFader (channel)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createVuMeter (channel)); });
        for (int kind = 0; kind <= 4; ++kind)
        {
            addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createKnob (kind, channel)); });
            addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createChannelButton (kind, channel)); });
        }
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createCappedKnob (0, channel)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createCrossfaderAssignButton (channel)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createCueMonitorButton (channel)); });
        addTwice (board, [&] { return std::unique_ptr<juce::Component> (mixer.createInputModeSelector (channel)); });
    }
    EXPECT_GT (board.size(), 150u);
    board.layOut (960);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    const auto file = tandro::test::saveSnapshot (board);
    EXPECT_TRUE (file.existsAsFile());
    board.setLookAndFeel (nullptr);
}

namespace
{
// The rows from first to last that hold a pixel for which the test holds; {-1, -1} when none.
template <class Test>
std::pair<int, int> inkedRows (const juce::Image& image, Test test)
{
    std::pair<int, int> rows { -1, -1 };
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (x, y))
            {
                rows.first = rows.first < 0 ? y : rows.first;
                rows.second = y;
            }
    return rows;
}

bool isLightInk (juce::Colour c) { return c.getAlpha() > 200 && c.getPerceivedBrightness() > 0.45f; }
}

// A deck's auto-loop size and seek length are written over a face that
// carries the label "AUTO" or "SEEK": the value stays above the label's letters.
TEST (SkinGallery, DeckValuesAreWrittenAboveTheirLabels)
{
    druvo::test::ScopedEngine engine;
    druvo::DefaultPlayerSkin deck;
    druvo::DruvoLookAndFeel programLook;
    for (bool isA : { true, false })
    {
        SCOPED_TRACE (isA ? "deck A" : "deck B");
        auto loop = deck.createAutoLoopDisplay (isA);
        auto* display = dynamic_cast<druvo::AutoLoopDisplay*> (loop.get());
        ASSERT_NE (display, nullptr);
        display->setSize (44, 26);
        display->setText ({});
        const auto bare = tandro::test::paintToImage (*display);
        display->setText ("1/4");
        const auto written = tandro::test::paintToImage (*display);

        auto seek = deck.createSeekLengthSlider (isA);
        seek->setSize (62, 26);
        seek->setValue (4.0, juce::dontSendNotification);
        const auto seekWritten = tandro::test::paintToImage (*seek);
        seek->setColour (juce::Slider::textBoxTextColourId, juce::Colours::transparentBlack);
        seek->setValue (5.0, juce::dontSendNotification);
        seek->setValue (4.0, juce::dontSendNotification);
        const auto seekBare = tandro::test::paintToImage (*seek);

        const struct
        {
            const char* name;
            juce::Image bare, written;
        } faces[] = { { "auto", bare, written }, { "seek", seekBare, seekWritten } };
        for (const auto& f : faces)
        {
            SCOPED_TRACE (f.name);
            const auto label = inkedRows (f.bare, [&] (int x, int y) { return isLightInk (f.bare.getPixelAt (x, y)); });
            const auto value = inkedRows (f.written, [&] (int x, int y) { return f.written.getPixelAt (x, y) != f.bare.getPixelAt (x, y); });
            ASSERT_GE (label.first, 0) << "the label is drawn";
            ASSERT_GE (value.first, 0) << "the value is drawn";
            EXPECT_LT (value.second, label.first) << "value rows " << value.first << ".." << value.second << ", label rows "
                                                  << label.first << ".." << label.second;
            EXPECT_LT (label.second, f.bare.getHeight()) << "the label stays on the face";
        }
    }
}
