#include "GuiTestSupport.h"
#include "ScopedEngine.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"

#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/session_view/druvo_DeviceMapper.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_FocusComponent.h>
#include <druvo/mixer_panel/druvo_FxComponent.h>
#include <druvo/mixer/druvo_MiniFx.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <control/control_ControlState.h>
#include <control/control_StateChangeListener.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <services/services_Services.h>

#include <gtest/gtest.h>

using druvo::FxComponent;
using tandro::test::runMessageLoopUntil;
using tandro::test::runPendingMessages;

namespace
{
/** Every control state the centre broadcasts. */
struct FxStateRecorder : control::StateChangeListener
{
    void stateChanged (const control::ControlState& state) override { states.push_back (state); }

    int count (int index, int controlId) const
    {
        int n = 0;
        for (const auto& s : states)
            if (s.address.getFamily() == control::FxFamily && s.address.getIndex() == index && s.address.getControl() == controlId)
                ++n;
        return n;
    }

    std::vector<control::ControlState> states;
};

/** The catalogue's settings, the program's control centre, a running session
    graph (its mixer rendering offline) and both effect sections. */
struct FxSections : ::testing::Test
{
    FxSections()
    {
        druvo::QuorvelSettingsProvider::Options options;
        options.outputConfigurationCount = [] { return 5; };
        options.collectionFolder = [this] { return collection.getFile(); };
        provider = std::make_unique<druvo::QuorvelSettingsProvider> (1, true, options);
        manager.addProvider (*provider);
        program::setSettings (&manager);
        program::setControlCenter (&centre);
        centre.addStateChangeListener (&recorder);
        session = std::make_unique<druvo::test::ClickSession> (&manager);
        session->session.prepareToPlay (44100.0, 256);
        druvo::DefaultPlayerSkin skinA, skinB;
        a = std::make_unique<FxComponent> ((juce::uint8) 1, "fxSection1", skinA, [] { return false; });
        b = std::make_unique<FxComponent> ((juce::uint8) 2, "fxSection2", skinB, [] { return false; });
        runPendingMessages();
    }

    ~FxSections() override
    {
        a.reset();
        b.reset();
        session->session.releaseResources();
        session.reset();
        centre.removeStateChangeListener (&recorder);
        program::setControlCenter (nullptr);
        program::setSettings (nullptr);
        manager.removeProvider (*provider);
    }

    void render (int blocks = 2)
    {
        juce::AudioBuffer<float> block (12, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            block.clear();
            session->session.processBlock (block, midi);
        }
    }

    /** Channel A hears deck A and channel B deck B, as the mixer panel sets
        them up; without a panel every channel hears the monitor pair. */
    void giveChannelsTheirDecks()
    {
        mixer().setInputPairs (0, { 2, 3 }, 1);
        mixer().setInputPairs (0, { 6, 7 }, 2);
        mixer().setInputMode (0, 1);
        mixer().setInputMode (0, 2);
    }

    static juce::String selectedText (const juce::ComboBox& box) { return box.getItemText (box.indexOfItemId (box.getSelectedId())); }
    int setting (int32_t id) const { return manager.getValue (id).getInt(); }
    druvo::DJMixerAudioProcessor& mixer() const { return session->session.getMixer(); }
    druvo::MiniFx& fxOf (int section) const { return *session->session.getFxSlot (section); }

    bool perform (int index, int controlId, const control::ControlAction& action)
    {
        control::ControlCommand command (control::ControlAddress (control::FxFamily, (juce::uint8) index, 0, (juce::uint8) controlId), action);
        return (index == 1 ? a : b)->performHere (command, centre.getModifiers());
    }

    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder collection;
    std::unique_ptr<druvo::QuorvelSettingsProvider> provider;
    settings::SettingsManager manager;
    control::ControlCenter centre;
    FxStateRecorder recorder;
    std::unique_ptr<druvo::test::ClickSession> session;
    std::unique_ptr<FxComponent> a, b;
};

TEST_F (FxSections, WidgetsComeFromTheDeckSkinWithTheTableAndTheEffects)
{
    ASSERT_NE (a->getInputBox(), nullptr);
    ASSERT_NE (a->getSelectBox(), nullptr);
    ASSERT_NE (a->getOnOffButton(), nullptr);
    ASSERT_NE (a->getAmountSlider(), nullptr);
    ASSERT_NE (a->getDepthSlider(), nullptr);
    auto& box = *a->getInputBox();
    const juce::StringArray names { "MASTER", "PLAYER A", "PLAYER B", "SAMPLER C", "SAMPLER D" };
    ASSERT_EQ (box.getNumItems(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (box.getItemText (i), names[i]);
        EXPECT_EQ (box.getItemId (i), i + 1);
    }
    EXPECT_EQ (a->getAmountSlider()->getTooltip(), "FX Amount");
    EXPECT_EQ (a->getDepthSlider()->getTooltip(), "FX Depth");
    EXPECT_EQ (a->getAmountSlider()->getMaximum(), 1.0);
    EXPECT_EQ (a->getSelectBox()->getNumItems(), fxOf (0).effectCount());
    EXPECT_GT (fxOf (0).effectCount(), 1);
    EXPECT_EQ (a->getSelectBox()->getItemText (0), a->getSelectBox()->getItemText (0).toUpperCase());
}

TEST_F (FxSections, InputChannelWrapsAndIsStoredWhenTheMixerReports)
{
    struct Case { int id; const char* text; int engine; int stored; };
    // Ids wrap modulo 5 with a non-negative remainder: -4 is 1, -1 is 4.
    for (const auto& c : { Case { 0, "SAMPLER D", 3, 5 }, Case { 6, "MASTER", -1, 1 }, Case { 3, "PLAYER B", 1, 3 },
                           Case { -4, "MASTER", -1, 1 }, Case { -1, "SAMPLER C", 2, 4 } })
    {
        SCOPED_TRACE (c.id);
        a->setInputChannel (c.id);
        render();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return setting (druvo::SettingIds::first + 0x6b) == c.stored; }));
        EXPECT_EQ (mixer().getSideAssignment (1), c.engine);
        EXPECT_EQ (selectedText (*a->getInputBox()), c.text);
        EXPECT_EQ (a->getInputChannel(), c.stored);
        control::ControlValue v;
        ASSERT_TRUE (a->readControl (1, v));
        EXPECT_EQ (v.getInteger(), c.stored);
    }
    EXPECT_EQ (a->getInputBox()->findColour (juce::ComboBox::buttonColourId), juce::Colour (0xFFF0C830));
    // An engine value off the table reads 0.
    mixer().setSideAssignment (7, 1);
    EXPECT_EQ (a->getInputChannel(), 0);
}

TEST_F (FxSections, ExternalRoutingGreysMasterAndMovesTheSectionToItsDeck)
{
    b->setInputChannel (1);
    a->setInputChannel (4);
    runPendingMessages();
    manager.setValue (druvo::SettingIds::routingMode, settings::PropertyValue ((int32_t) 3));
    runPendingMessages();
    EXPECT_FALSE (b->getInputBox()->isItemEnabled (1));
    EXPECT_FALSE (b->isInputItemEnabled (0));
    EXPECT_EQ (selectedText (*b->getInputBox()), "PLAYER B");
    EXPECT_EQ (mixer().getSideAssignment (2), 1);
    EXPECT_EQ (selectedText (*a->getInputBox()), "SAMPLER C");   // not on Master: stays

    manager.setValue (druvo::SettingIds::routingMode, settings::PropertyValue ((int32_t) 0));
    runPendingMessages();
    EXPECT_TRUE (b->getInputBox()->isItemEnabled (1));
    EXPECT_TRUE (b->isInputItemEnabled (0));
    EXPECT_EQ (selectedText (*b->getInputBox()), "PLAYER B");
}

TEST_F (FxSections, SelectAndToggle)
{
    auto& fx = fxOf (0);
    const int n = fx.effectCount();
    a->setSelection (2);
    a->setOn (true);
    a->selectAndToggle (2);   // the selected one while on: off, selection kept
    EXPECT_FALSE (fx.isOn());
    EXPECT_EQ (fx.getSelection(), 1);
    a->selectAndToggle (3);   // another one: on and selected
    EXPECT_TRUE (fx.isOn());
    EXPECT_EQ (fx.getSelection(), 2);
    a->selectAndToggle (3 + n);   // wraps onto the same one
    EXPECT_FALSE (fx.isOn());
    a->setSelection (0);   // wraps to the last effect
    EXPECT_EQ (fx.getSelection(), n - 1);
    control::ControlValue v;
    ASSERT_TRUE (a->readControl (7, v));
    EXPECT_EQ (v.getInteger(), 0);   // off
    a->setOn (true);
    ASSERT_TRUE (a->readControl (7, v));
    EXPECT_EQ (v.getInteger(), n);
}

TEST_F (FxSections, InputChannelOnOffReadsZeroWhileOff)
{
    a->setInputChannel (2);
    control::ControlValue v;
    for (bool on : { false, true, false })
    {
        a->setOn (on);
        ASSERT_TRUE (a->readControl (2, v));
        EXPECT_EQ (v.getInteger(), on ? 2 : 0);
    }
}

TEST_F (FxSections, ControlsThroughMappings)
{
    using A = control::ControlAction;
    EXPECT_TRUE (perform (1, 1, A (A::SetInteger, control::ControlValue::integer (0))));
    EXPECT_EQ (mixer().getSideAssignment (1), 3);
    EXPECT_TRUE (perform (1, 3, A (A::SetLogic, control::ControlValue::logic (true))));
    EXPECT_TRUE (fxOf (0).isOn());
    EXPECT_TRUE (perform (2, 4, A (A::SetNormal, control::ControlValue::normal (0.25))));
    EXPECT_NEAR (b->getAmount(), 0.25, 1e-9);
    EXPECT_NEAR (fxOf (1).getDepth(), 0.25, 1e-9);   // the unit's first tweak
    EXPECT_TRUE (perform (2, 5, A (A::SetNormal, control::ControlValue::normal (0.75))));
    EXPECT_NEAR (fxOf (1).getAmount(), 0.75, 1e-9);
    EXPECT_TRUE (perform (1, 6, A (A::SetInteger, control::ControlValue::integer (2))));
    EXPECT_EQ (fxOf (0).getSelection(), 1);
    EXPECT_TRUE (perform (1, 8, A (A::SetLogic, control::ControlValue::logic (false))));
    EXPECT_FALSE (manager.getValue (druvo::SettingIds::fxTweakDepth).getBool());
    EXPECT_FALSE (perform (1, 2, A (A::SetInteger, control::ControlValue::integer (1))));   // output only
    EXPECT_FALSE (perform (1, 9, A (A::SetInteger, control::ControlValue::integer (1))));

    control::ControlInfo info;
    ASSERT_TRUE (a->getControlInfo (7, info));
    EXPECT_EQ (info.name, "BidimensionnalFxOnOff");
    EXPECT_EQ (info.label, "Bidimensional Fx ON/OFF");
    EXPECT_EQ (info.category, "FX");
    EXPECT_EQ (info.address, control::ControlAddress (control::FxFamily, 1, 0, 8));
    ASSERT_TRUE (a->getControlInfo (1, info));
    EXPECT_EQ (info.direction, 2);
    EXPECT_EQ (info.valueType, control::ControlValue::integerType);
    EXPECT_FALSE (a->getControlInfo (8, info));
    control::ControlValue v;
    EXPECT_FALSE (a->readControl (9, v));
    EXPECT_FALSE (a->readControl (0, v));
}

TEST_F (FxSections, DualModeControlIsOneForBothSections)
{
    // Only control 8 carries the restricted flag ...
    for (int id = 1; id <= 8; ++id)
    {
        control::ControlInfo info;
        ASSERT_TRUE (b->describeControl (control::ControlAddress (control::FxFamily, 2, 0, (juce::uint8) id), info));
        EXPECT_EQ (info.restricted, id == 8) << id;
        EXPECT_EQ (info.direction, id == 2 ? 2 : 3) << id;
    }

    // ... so a toggle for every section reaches one section and flips the setting once.
    druvo::DeviceMapper mapper;
    mapper.addDevice (a.get(), control::FxFamily, 1);
    mapper.addDevice (b.get(), control::FxFamily, 2);
    using A = control::ControlAction;
    const auto any = control::ControlAddress (control::FxFamily, control::ControlAddress::anyByte, 0, 8);
    for (bool expected : { false, true })
    {
        SCOPED_TRACE (expected);
        EXPECT_TRUE (mapper.performHere (control::ControlCommand (any, A (A::ToggleLogic)), centre.getModifiers()));
        EXPECT_EQ (manager.getValue (druvo::SettingIds::fxTweakDepth).getBool(), expected);
        runPendingMessages();
        for (auto* section : { a.get(), b.get() })
        {
            control::ControlValue v;
            ASSERT_TRUE (section->readControl (8, v));
            EXPECT_EQ (v.getLogic(), expected);
            EXPECT_EQ (section->isDualMode(), expected);
        }
    }
    // Any other control for every section still reaches both.
    EXPECT_TRUE (mapper.performHere (control::ControlCommand (control::ControlAddress (control::FxFamily, control::ControlAddress::anyByte, 0, 3),
                                                             A (A::SetLogic, control::ControlValue::logic (true))),
                                     centre.getModifiers()));
    EXPECT_TRUE (fxOf (0).isOn());
    EXPECT_TRUE (fxOf (1).isOn());
    mapper.removeDevice (a.get(), control::FxFamily);
    mapper.removeDevice (b.get(), control::FxFamily);
}

TEST_F (FxSections, DualModeRunsTheSkinScriptAndSendsControl8)
{
    auto* layout = maquillage::LayoutManager::getInstance();
    ASSERT_NE (layout, nullptr);
    const int before = layout->getEvaluatedScripts().size();
    recorder.states.clear();
    manager.setValue (druvo::SettingIds::fxTweakDepth, settings::PropertyValue (false));
    runPendingMessages();
    const auto& scripts = layout->getEvaluatedScripts();
    ASSERT_GE (scripts.size(), before + 2);   // one per section
    EXPECT_EQ (scripts[scripts.size() - 1], "setFxToSingleMode();");
    EXPECT_EQ (recorder.count (1, 8), 1);
    EXPECT_EQ (recorder.count (2, 8), 1);

}

TEST_F (FxSections, TakeOverReportsReachOnlyTheirOwnSection)
{
    auto* amountA = dynamic_cast<druvo::DruvoSlider*> (a->getAmountSlider());
    auto* amountB = dynamic_cast<druvo::DruvoSlider*> (b->getAmountSlider());
    auto* depthB = dynamic_cast<druvo::DruvoSlider*> (b->getDepthSlider());
    ASSERT_NE (amountA, nullptr);
    ASSERT_NE (amountB, nullptr);
    centre.requireTakeOver();
    b->setAmount (0.9);
    b->setDepth (0.9);
    using A = control::ControlAction;
    EXPECT_TRUE (perform (2, 4, A (A::SetNormalTakeOver, control::ControlValue::normal (0.2))));
    EXPECT_TRUE (perform (2, 5, A (A::SetNormalTakeOver, control::ControlValue::normal (0.3))));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return std::abs (amountB->getTakeOverValue() - 0.2) < 1e-6; }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (depthB->getTakeOverValue() - 0.3) < 1e-6; }));
    EXPECT_EQ (amountA->getTakeOverValue(), 0.0);
    EXPECT_NEAR (b->getAmount(), 0.9, 1e-9);   // far from the controller: not applied yet
}

TEST_F (FxSections, DraggingTheAmountKnobSetsTheFirstTweakAndBroadcastsIt)
{
    juce::Component holder;
    holder.setSize (200, 120);
    auto* knob = a->getAmountSlider();
    holder.addAndMakeVisible (knob);
    knob->setBounds (40, 20, 60, 60);
    tandro::test::TestWindow window (holder);
    recorder.states.clear();
    tandro::test::PeerInput input (*knob);
    const double before = knob->getValue();
    input.drag ({ 14, 25 }, { 14, -15 }, 10); // on the knob's picture, upwards
    ASSERT_TRUE (runMessageLoopUntil ([&] { return recorder.count (1, 4) > 0; })) << before << " -> " << knob->getValue() << " " << knob->getMinimum() << ".." << knob->getMaximum() << " " << recorder.states.size();
    EXPECT_GT (fxOf (0).getDepth(), 0.0);
    EXPECT_NEAR (a->getAmount(), knob->getValue(), 1e-9);
    EXPECT_EQ (fxOf (1).getDepth(), 0.0);
    holder.removeChildComponent (knob);
}

TEST_F (FxSections, ResetPutsTheUnitToRestAndAppliesTheStoredChoices)
{
    // The unit is on when the reset comes: switching it off must not replace
    // the stored selection before it is applied.
    b->setOn (true);
    b->setAmount (0.5);
    b->setDepth (0.25);
    manager.setValue (druvo::SettingIds::first + 0x6e, settings::PropertyValue ((int32_t) 3));
    manager.setValue (druvo::SettingIds::first + 0x6d, settings::PropertyValue ((int32_t) 5));
    b->resetMiniFx();
    EXPECT_FALSE (fxOf (1).isOn());
    EXPECT_EQ (b->getAmount(), 0.0);
    EXPECT_EQ (b->getDepth(), 0.0);
    EXPECT_EQ (fxOf (1).getSelection(), 2);
    EXPECT_EQ (setting (druvo::SettingIds::first + 0x6e), 3);
    EXPECT_EQ (mixer().getSideAssignment (2), 3);
    EXPECT_EQ (session->session.getFxTempoSource (1), 3);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return selectedText (*b->getInputBox()) == "SAMPLER D"; }));
    EXPECT_EQ (setting (druvo::SettingIds::first + 0x6d), 5);
    EXPECT_EQ (fxOf (0).getSelection(), 0);   // the other section keeps its own
}

TEST_F (FxSections, FocusSendsTheInputControlsWhenItChanges)
{
    recorder.states.clear();
    a->updateFocus (true, false);
    runPendingMessages();
    EXPECT_EQ (a->getIndicatorState(), 1);
    EXPECT_EQ (recorder.count (1, 1), 1);   // (and once for the active instance, index 254)
    a->updateFocus (true, true);
    runPendingMessages();
    EXPECT_EQ (a->getIndicatorState(), 2);
    EXPECT_EQ (recorder.count (1, 1), 1);   // state 2 only: nothing sent
    a->updateFocus (true, true);
    a->updateFocus (false, false);
    runPendingMessages();
    EXPECT_EQ (a->getIndicatorState(), 0);
    EXPECT_EQ (recorder.count (1, 1), 2);
}

/** Whether the painted indicator shows the picture at every pixel. */
bool shows (druvo::FocusComponent& indicator, const juce::Image& picture)
{
    if (! picture.isValid())
        return false;
    indicator.setSize (picture.getWidth(), picture.getHeight());
    const auto painted = tandro::test::paintToImage (indicator);
    auto near = [] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) <= 2; };
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto p = painted.getPixelAt (x, y), q = picture.getPixelAt (x, y);
            if (! (near (p.getAlpha(), q.getAlpha()) && near (p.getRed(), q.getRed()) && near (p.getGreen(), q.getGreen())
                   && near (p.getBlue(), q.getBlue())))
                return false;
        }
    return true;
}

TEST_F (FxSections, TheFocusIndicatorShowsThePictureOfItsState)
{
    auto* indicatorA = a->getFocusIndicator();
    auto* indicatorB = b->getFocusIndicator();
    ASSERT_NE (indicatorA, nullptr);
    ASSERT_NE (indicatorB, nullptr);
    EXPECT_TRUE (indicatorA->getWantsKeyboardFocus());
    // Section A shows the first pair of pictures, section B the second.
    for (auto [indicator, variant] : { std::pair { indicatorA, false }, std::pair { indicatorB, true } })
    {
        const auto pair = druvo::createEffectFocusComponent (variant);
        for (int state : { 0, 1, 2 })
            EXPECT_EQ (indicator->getImage (state), pair->getImage (state)) << variant << " " << state;
    }
    const auto dim = indicatorA->getImage (0), lit = indicatorA->getImage (1);
    ASSERT_NE (dim, lit);

    struct Case { bool active, focused; int state; };
    for (const auto& c : { Case { true, false, 1 }, Case { true, true, 2 }, Case { false, true, 0 }, Case { true, true, 2 } })
    {
        SCOPED_TRACE (c.state);
        a->updateFocus (c.active, c.focused);
        b->updateFocus (! c.active, c.focused);
        EXPECT_EQ (indicatorA->getState(), c.state);
        EXPECT_EQ (indicatorB->getState(), c.active ? 0 : (c.focused ? 2 : 1));
        EXPECT_TRUE (shows (*indicatorA, c.state == 0 ? dim : lit));
        EXPECT_FALSE (shows (*indicatorA, c.state == 0 ? lit : dim));
    }
}

/** The master (left) of a few blocks, the playing deck starting over at its first click. */
std::vector<float> renderMaster (FxSections& f, druvo::test::ClickDeck& deck, int blocks)
{
    deck.setPositionMs (0.0);
    std::vector<float> out;
    juce::AudioBuffer<float> block (12, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        block.clear();
        f.session->session.processBlock (block, midi);
        const auto& mix = f.session->session.getMixerBuffer();
        out.insert (out.end(), mix.getReadPointer (2), mix.getReadPointer (2) + mix.getNumSamples());
    }
    return out;
}

double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    return x.empty() ? 0.0 : std::sqrt (sum / (double) x.size());
}

TEST_F (FxSections, TheChosenInputDecidesWhichDeckTheEffectChanges)
{
    giveChannelsTheirDecks();
    auto& deckA = *session->a;
    auto& deckB = *session->b;
    a->setSelection (1);   // "Low-Pass", closed by a full amount
    a->setAmount (1.0);
    ASSERT_EQ (selectedText (*a->getSelectBox()), "LOW-PASS");

    // Each deck alone, dry: its click reaches the master.
    const auto dryOf = [&] (druvo::test::ClickDeck& deck)
    {
        deckA.play (&deck == &deckA);
        deckB.play (&deck == &deckB);
        render (8);
        return renderMaster (*this, deck, 20);
    };
    const auto dryA = dryOf (deckA), dryB = dryOf (deckB);
    ASSERT_GT (rms (dryA), 0.01);
    ASSERT_GT (rms (dryB), 0.01);

    struct Case { int comboId; bool deckBPlays; bool changed; };
    // "PLAYER B" changes deck B only, "PLAYER A" deck A only, "SAMPLER C" neither, "MASTER" both.
    for (const auto& c : { Case { 3, true, true }, Case { 3, false, false }, Case { 2, false, true }, Case { 2, true, false },
                           Case { 4, true, false }, Case { 1, false, true }, Case { 1, true, true } })
    {
        SCOPED_TRACE (juce::String (c.comboId) + (c.deckBPlays ? " deck B" : " deck A"));
        auto& deck = c.deckBPlays ? deckB : deckA;
        const auto& dry = c.deckBPlays ? dryB : dryA;
        a->setOn (false);
        render (2);   // off: the next switch on starts the effect afresh
        a->setInputChannel (c.comboId);
        deckA.play (! c.deckBPlays);
        deckB.play (c.deckBPlays);
        a->setOn (true);
        render (8);   // past the switch's crossfade
        const auto wet = renderMaster (*this, deck, 20);
        std::vector<float> change (wet.size());
        for (size_t i = 0; i < wet.size(); ++i)
            change[i] = wet[i] - dry[i];
        if (c.changed)
            EXPECT_GT (rms (change), 0.5 * rms (dry));
        else
            EXPECT_LT (rms (change), 1e-3 * rms (dry));
    }
}

TEST_F (FxSections, SnapshotOfBothSectionsWithExternalRouting)
{
    manager.setValue (druvo::SettingIds::routingMode, settings::PropertyValue ((int32_t) 3));
    a->setInputChannel (2);
    a->setOn (true);
    a->setAmount (0.6);
    b->setDepth (0.3);
    runPendingMessages();

    juce::Component holder;
    holder.setSize (420, 110);
    int y = 10;
    for (auto* s : { a.get(), b.get() })
    {
        holder.addAndMakeVisible (s->getInputBox());
        s->getInputBox()->setBounds (10, y, 110, 24);
        holder.addAndMakeVisible (s->getOnOffButton());
        s->getOnOffButton()->setBounds (130, y, 60, 24);
        holder.addAndMakeVisible (s->getSelectBox());
        s->getSelectBox()->setBounds (200, y, 100, 24);
        holder.addAndMakeVisible (s->getAmountSlider());
        s->getAmountSlider()->setBounds (310, y - 6, 44, 44);
        holder.addAndMakeVisible (s->getDepthSlider());
        s->getDepthSlider()->setBounds (360, y - 6, 44, 44);
        y += 50;
    }
    tandro::test::TestWindow window (holder);
    EXPECT_TRUE (tandro::test::saveSnapshot (holder).existsAsFile());
    holder.removeAllChildren();
}
} // namespace
