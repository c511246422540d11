// The built-in skin against the widgets the program registers: the editor
// builds the session and loads the skin as at start-up, then every
// registered widget must sit in the layout, and every element the skin
// writes "native" must name a registered widget. The skin engine is a
// process-wide object, so each case runs in a child process of its own.

#include <quorvel/quorvel_SkinBinaryData.h>

#include <druvo/deck_panel/druvo_InfoDisplay.h>
#include <druvo/deck_panel/druvo_PlayerPanelWidgets.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>
#include <maquillage/maquillage_LayoutComponent.h>
#include <maquillage/maquillage_LayoutManager.h>

#include "quorvel_EditionTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace quorvel::test;

namespace
{
/** Ids the skin keeps a place for whose widget no panel of this edition
    makes yet: they stay plain blocks until their panel registers them. */
const std::map<juce::String, const char*>& reservedIds()
{
    static const std::map<juce::String, const char*> ids {
    };
    return ids;
}

/** The ids every mixer panel registers (64). */
juce::StringArray mixerIds()
{
    juce::StringArray ids { "snapButton", "masterVuMeter", "crossfader", "masterVolume", "cueVolume", "cueMix",
                            "inputModeSelectorAComponent", "inputModeSelectorBComponent" };
    for (const char* c : { "A", "B", "C", "D" })
    {
        const juce::String letter (c);
        ids.addArray ({ "meter" + letter + "View", "CF_" + letter, "fader" + letter });
        for (const char* stem : { "cueSwitch", "gainKnob", "mute", "trebleKnob", "trebleKill", "midKnob", "midKill",
                                  "bassKnob", "bassKill", "filterKnob", "filterKill" })
            ids.add (stem + letter);
    }
    return ids;
}

/** The ids the deck panels and the effect sections register. */
juce::StringArray deckAndEffectIds()
{
    juce::StringArray ids;
    for (bool deckA : { true, false })
    {
        for (const auto& id : druvo::PlayerPanelWidgets::getSkinIds (deckA))
            if (reservedIds().count (id) == 0)
                ids.add (id);
        const juce::String letter (deckA ? "A" : "B");
        for (const char* stem : { "inputMode", "minifxOnOff", "minifxSelect", "minifxAmount", "minifxDepth" })
            ids.add (stem + letter);
    }
    return ids;
}

/** The ids of the elements written with the tag, in every built-in document. */
std::map<juce::String, juce::String> elementIdsWithTag (const juce::String& tag)
{
    std::map<juce::String, juce::String> found; // id -> document
    quorvel::SkinBinaryData source;
    for (const auto& name : quorvel::getSkinResourceNames())
    {
        if (! name.endsWith (".xml"))
            continue;
        auto document = juce::parseXML (source.loadText (name));
        if (document == nullptr)
        {
            ADD_FAILURE() << name << " does not parse";
            continue;
        }
        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& element)
        {
            if (element.getTagName() == tag && element.hasAttribute ("id"))
                found[element.getStringAttribute ("id")] = name;
            for (auto* child : element.getChildIterator())
                walk (*child);
        };
        walk (*document);
    }
    return found;
}

/** Whether the layout shows the component: it and every layout component
    above it are visible. */
bool isShownByLayout (const juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

juce::Rectangle<int> boundsInMain (const juce::String& id)
{
    auto* manager = maquillage::LayoutManager::getInstance();
    auto* c = manager->findComponentById (id);
    if (c == nullptr)
        return {};
    return manager->getMainComponent()->getLocalArea (c->getParentComponent(), c->getBounds());
}

/** The editor over the built-in skin, its main window 1280 by 720. */
struct LaidOutEditor
{
    LaidOutEditor()
    {
        f.window.setContentComponentSize (1280, 720);
        f.window.setVisible (true);
        tandro::test::runPendingMessages();
        manager().relayout (false);
    }
    static maquillage::LayoutManager& manager() { return *maquillage::LayoutManager::getInstance(); }

    ProgramEditorFixture<> f;
};
} // namespace

TEST (BuiltInSkinChild, EveryRegisteredWidgetIsPlacedAndEveryNativeElementIsRegistered)
{
    TANDRO_CHILD_ONLY();
    LaidOutEditor editor;
    auto& manager = LaidOutEditor::manager();
    auto& factory = manager.getFactory();
    const auto registered = factory.getNativeComponentIds();

    // What the panels register is what this test expects of them.
    auto expected = deckAndEffectIds();
    expected.addArray (mixerIds());
    for (const auto& id : expected)
    {
        EXPECT_TRUE (registered.contains (id)) << id << " is not registered";
    }

    for (const auto& id : registered)
    {
        SCOPED_TRACE (id.toStdString());
        auto* slot = manager.findComponentById (id);
        ASSERT_NE (slot, nullptr) << "the built-in skin does not place it";
        auto* widget = factory.findNativeComponent (id);
        ASSERT_EQ (slot->getContentComponent(), widget);
        EXPECT_EQ (widget->getParentComponent(), slot);
        if (isShownByLayout (slot))
        {
            EXPECT_FALSE (slot->getBounds().isEmpty()) << "shown with no size";
        }
    }

    for (const auto& [id, document] : elementIdsWithTag ("native"))
    {
        SCOPED_TRACE ((id + " in " + document).toStdString());
        EXPECT_EQ (reservedIds().count (id), 0u) << "a reserved id is a plain block, not a native element";
        // The pad document is placed once per sampler and pad.
        if (id.contains ("%samplerNo%"))
        {
            for (int sampler = 1; sampler <= 2; ++sampler)
                for (int pad = 1; pad <= 8; ++pad)
                {
                    const auto placed = id.replace ("%samplerNo%", juce::String (sampler)).replace ("%padNo%", juce::String (pad));
                    EXPECT_TRUE (registered.contains (placed)) << placed << ": a native element that nothing registers";
                }
            continue;
        }
        EXPECT_TRUE (registered.contains (id)) << "a native element that nothing registers";
    }

    for (const auto& [id, reason] : reservedIds())
    {
        SCOPED_TRACE (id.toStdString());
        EXPECT_FALSE (registered.contains (id)) << "registered now: take it off the reserved list (" << reason << ")";
    }
    for (const char* id : { "peakviewA", "peakviewB", "infoSlotA", "infoSlotB" })
    {
        EXPECT_NE (manager.findComponentById (id), nullptr) << id;
    }

    // The toolbar holds the master section: the mixer's cases leave it out.
    for (const char* id : { "cueVolume", "cueMix", "masterVolume", "masterVuMeter" })
    {
        auto* slot = manager.findComponentById (id);
        ASSERT_NE (slot, nullptr) << id;
        EXPECT_TRUE (manager.findComponentById ("toolbar")->isParentOf (slot)) << id;
    }
}

TEST (BuiltInSkinChild, AtFullSizeTheDecksFlankTheMixerUnderTheEffectLine)
{
    TANDRO_CHILD_ONLY();
    LaidOutEditor editor;
    auto& manager = LaidOutEditor::manager();
    ASSERT_EQ (manager.getMainComponent()->getWidth(), 1280);

    const auto deckA = boundsInMain ("playerA");
    const auto mixer = boundsInMain ("columnMixer");
    const auto deckB = boundsInMain ("playerB");
    const auto fx = boundsInMain ("fxLine");
    const auto session = boundsInMain ("session");
    EXPECT_EQ (deckA, juce::Rectangle<int> (0, session.getY(), 551, 253));
    EXPECT_EQ (mixer, juce::Rectangle<int> (551, session.getY(), 177, session.getHeight()));
    EXPECT_EQ (deckB, juce::Rectangle<int> (728, session.getY(), 551, 253));
    EXPECT_EQ (fx.getBottom(), session.getY());
    EXPECT_EQ (fx.getHeight(), 44);

    struct Placed { const char* id; juce::Rectangle<int> within; };
    const Placed table[] = {
        { "playPauseSlotA", deckA }, { "cuePauseSlotA", deckA }, { "syncA", deckA }, { "pitchSliderA", deckA },
        { "timeA", deckA }, { "bpmDisplayA", deckA }, { "waveformZoneA", deckA }, { "loopOnOffA", deckA },
        { "playPauseSlotB", deckB }, { "cuePauseSlotB", deckB }, { "syncB", deckB }, { "pitchSliderB", deckB },
        { "timeB", deckB }, { "bpmDisplayB", deckB }, { "waveformZoneB", deckB }, { "loopOnOffB", deckB },
        { "faderA", mixer }, { "faderB", mixer }, { "trebleKnobA", mixer }, { "bassKnobB", mixer },
        { "crossfader", mixer }, { "snapButton", mixer },
        { "fxSection1", fx }, { "fxSection2", fx }, { "minifxAmountA", fx }, { "minifxSelectB", fx },
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.id);
        const auto bounds = boundsInMain (row.id);
        EXPECT_FALSE (bounds.isEmpty());
        EXPECT_TRUE (row.within.contains (bounds)) << bounds.toString() << " outside " << row.within.toString();
    }

    // The deck's lines stack without overlapping, the tempo column beside the mixer.
    const char* const lines[] = { "deckHeadLineA", "waveLineA", "peakviewA", "gridLineA", "transportLineA", "loopLineA" };
    for (size_t i = 1; i < std::size (lines); ++i)
    {
        EXPECT_LE (boundsInMain (lines[i - 1]).getBottom(), boundsInMain (lines[i]).getY()) << lines[i];
    }
    EXPECT_EQ (boundsInMain ("tempoColumnA").getRight(), deckA.getRight());
    EXPECT_EQ (boundsInMain ("tempoColumnB").getX(), deckB.getX());
    EXPECT_FALSE (boundsInMain ("fxSection1").intersects (boundsInMain ("fxSection2")));
    // With the locators shown (as the view script does it: the deck 42 px
    // taller, the session 297 px), their line holds the sixteen buttons.
    for (const auto& [id, height] : { std::pair<const char*, const char*> { "session", "297px" }, { "playerA", "295px" } })
        manager.findComponentById (id)->getDescribedStyle().setProperty ("height", height);
    manager.findComponentById ("extendedLineA")->getDescribedStyle().setProperty ("visible", "true");
    manager.relayout (false);
    const auto tallDeckA = boundsInMain ("playerA");
    EXPECT_EQ (tallDeckA.getHeight(), 295);
    EXPECT_LE (boundsInMain ("loopLineA").getBottom(), boundsInMain ("extendedLineA").getY());
    for (int n = 1; n <= 8; ++n)
        for (const auto& stem : { juce::String ("locator"), juce::String ("delocator") })
        {
            const auto id = stem + juce::String (n) + "-A";
            SCOPED_TRACE (id.toStdString());
            const auto bounds = boundsInMain (id);
            EXPECT_FALSE (bounds.isEmpty());
            EXPECT_TRUE (boundsInMain ("extendedLineA").contains (bounds)) << bounds.toString();
        }

    // The internal mixer of the stored routing mode, with four sources while
    // the sampler lines show.
    EXPECT_EQ (manager.getCurrentCase ("mixer"), manager.findComponentById ("samplerLineA")->isVisible() ? "4p" : "2p");
}

TEST (BuiltInSkinChild, TheDecksDisplaysHoldTheirWholeTexts)
{
    TANDRO_CHILD_ONLY();
    LaidOutEditor editor;
    auto& manager = LaidOutEditor::manager();
    for (const char* letter : { "A", "B" })
    {
        SCOPED_TRACE (letter);
        const juce::String d (letter);
        // The tempo: every digit of "126.00" inside the tempo column.
        auto* tempo = dynamic_cast<druvo::TempoEditor*> (manager.getFactory().findNativeComponent ("bpmDisplay" + d));
        ASSERT_NE (tempo, nullptr);
        tempo->setTempo (126.0f);
        auto& label = tempo->getLabel();
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // The label squeezes its text to its minimum horizontal scale before
        // it cuts it short ("1..."); a scale of 0 stands for the framework's.
        const float scale = label.getMinimumHorizontalScale() > 0.0f ? label.getMinimumHorizontalScale()
                                                                      : juce::Font::getDefaultMinimumHorizontalScaleFactor();
        EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()) * scale, (float) textArea.getWidth()) << label.getText();
        EXPECT_GE (label.getFont().getHeight(), 12.0f);
        EXPECT_TRUE (boundsInMain ("tempoColumn" + d).contains (boundsInMain ("bpmDisplay" + d)));

        // The title and the artist: both lines of the information display.
        auto* info = dynamic_cast<druvo::InfoDisplay*> (manager.getFactory().findNativeComponent ("infoSlot" + d));
        ASSERT_NE (info, nullptr);
        EXPECT_GE (info->getHeight(), info->getArtistLine().getBottom());
        EXPECT_GT (info->getArtistLine().getWidth(), 200);
        EXPECT_TRUE (boundsInMain ("deckHeadLine" + d).contains (boundsInMain ("infoSlot" + d)));
    }
}

TEST (BuiltInSkin, EachCaseInAChildProcess)
{
    for (const char* name : { "EveryRegisteredWidgetIsPlacedAndEveryNativeElementIsRegistered",
                              "AtFullSizeTheDecksFlankTheMixerUnderTheEffectLine", "TheDecksDisplaysHoldTheirWholeTexts" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (runTestInChildProcess (juce::String ("BuiltInSkinChild.") + name), 0);
    }
}
