// The General, Display and Recording pages of the preferences and the history
// naming field, over the program's settings catalogue: what each row edits,
// when rows are greyed or hidden, the texts the pages compute and their layout.

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/preferences/druvo_MediaSettingsComponent.h>
#include <druvo/preferences/druvo_RecSettingsComponent.h>
#include <druvo/preferences/druvo_SettingsPanel.h>
#include <druvo/settings/druvo_DisplaySettings.h>
#include <druvo/settings/druvo_HistoryNodeNameEditor.h>
#include <druvo/settings/druvo_PageEditors.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

#include <babylon/babylon_BuiltInTranslations.h>
#include <babylon/babylon_Localisation.h>
#include <lube/boxes/lube_ComponentBox.h>
#include <settings/settings_IntPairPropertyValue.h>
#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

#include <GuiTestSupport.h>
#include "ScopedEngine.h"
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <memory>

using namespace druvo;
using settings::PropertyValue;

namespace
{
constexpr int32_t historyPattern = tracks_db::TracksDbSettingsProvider::historyNamingPattern;

/** The program's catalogue and the collection's settings in one manager. */
struct PrefsRig
{
    PrefsRig()
    {
        QuorvelSettingsProvider::Options options;
        options.outputConfigurationCount = [] { return 1; };
        options.collectionFolder = [this] { return folder.getFile(); };
        provider = std::make_unique<QuorvelSettingsProvider> (1, true, options);
        tracks_db::TracksDbSettingsProvider collection ([this] { return folder.getFile(); });
        manager.addProvider (collection);
        manager.addProvider (*provider);
    }
    ~PrefsRig() { manager.removeProvider (*provider); }

    void set (int32_t id, const PropertyValue& value) { manager.setValue (id, value); }
    const PropertyValue& get (int32_t id) const { return manager.getValue (id); }

    tandro::test::TempFolder folder;
    std::unique_ptr<QuorvelSettingsProvider> provider;
    settings::SettingsManager manager;
};

/** A recorder that only reports what the test sets. */
struct StubRecorder final : RecorderStatus
{
    bool isWaitingForAutoStart() const override { return false; }
    bool isRecording() const override { return recording; }
    void addRecorderListener (RecorderListener* l) override { listener = l; }
    void removeRecorderListener (RecorderListener* l) override
    {
        if (listener == l)
            listener = nullptr;
    }
    void setChannelSwitch (bool, const juce::String&) override {}
    void setRecording (bool on)
    {
        recording = on;
        if (listener != nullptr)
            listener->recorderStateChanged ({ on, 4, false });
    }
    bool recording = false;
    RecorderListener* listener = nullptr;
};

/** The page in a window beside a second focusable field to click on. */
struct FieldHost : juce::Component
{
    explicit FieldHost (juce::Component& page) : content (page)
    {
        setSize (620, 120);
        addAndMakeVisible (content);
        addAndMakeVisible (elsewhere);
        content.setBounds (0, 0, 620, 40);
        elsewhere.setBounds (0, 80, 200, 30);
    }
    juce::Component& content;
    juce::TextEditor elsewhere;
};
} // namespace

//==============================================================================
TEST (HistoryNodeNameEditor, ReturnStoresTheCleanedPattern)
{
    struct Case { const char* typed; const char* stored; };
    const Case cases[] = { { "%Y-%q", "%Y-%%" }, { "", "%c" }, { "%d %B 100%", "%d %B 100%%" }, { "%H:%M", "%H:%M" } };
    PrefsRig rig;
    HistoryNodeNameEditor editor (rig.manager);
    editor.setSize (580, 40);
    for (const auto& c : cases)
    {
        editor.getTextEditor().setText (c.typed, false);
        editor.textEditorReturnKeyPressed (editor.getTextEditor());
        EXPECT_EQ (rig.get (historyPattern).getString(), juce::String (c.stored)) << c.typed;
        EXPECT_EQ (editor.getTextEditor().getText(), juce::String (c.stored)) << c.typed;
    }
}

TEST (HistoryNodeNameEditor, EscapeBringsBackTheStoredPatternAndChangesElsewhereShow)
{
    PrefsRig rig;
    rig.set (historyPattern, PropertyValue (juce::String ("%Y")));
    HistoryNodeNameEditor editor (rig.manager);
    editor.setSize (580, 40);
    EXPECT_EQ (editor.getTextEditor().getText(), "%Y");
    const auto year = juce::String (juce::Time::getCurrentTime().getYear());
    EXPECT_EQ (editor.getExampleLabel().getText(), "Example: \"" + year + "\"");

    editor.getTextEditor().setText ("%d.%m", false);
    editor.textEditorEscapeKeyPressed (editor.getTextEditor());
    EXPECT_EQ (editor.getTextEditor().getText(), "%Y");
    EXPECT_EQ (rig.get (historyPattern).getString(), "%Y");

    rig.set (historyPattern, PropertyValue (juce::String ("[%Y]")));
    EXPECT_EQ (editor.getTextEditor().getText(), "[%Y]");
    EXPECT_EQ (editor.getExampleLabel().getText(), "Example: \"[" + year + "]\"");

    // A stored stray "%" shows as the formatting reads it, and is cleaned on commit.
    rig.set (historyPattern, PropertyValue (juce::String ("%Y %")));
    EXPECT_EQ (editor.getExampleLabel().getText(), "Example: \"" + year + " %\"");
    editor.textEditorReturnKeyPressed (editor.getTextEditor());
    EXPECT_EQ (rig.get (historyPattern).getString(), "%Y %%");
}

TEST (HistoryNodeNameEditor, LayoutAndHelp)
{
    PrefsRig rig;
    HistoryNodeNameEditor editor (rig.manager);
    editor.setSize (580, 40);
    EXPECT_EQ (editor.getTextEditor().getBounds(), juce::Rectangle<int> (470, 0, 110, 20));
    EXPECT_EQ (editor.getExampleLabel().getBounds(), juce::Rectangle<int> (0, 20, 470, 20));
    EXPECT_EQ (editor.getExampleLabel().getFont().isItalic(), true);
    EXPECT_EQ (editor.getExampleLabel().getFont().getHeight(), 10.0f);
    const auto help = HistoryNodeNameEditor::getHistoryHelp();
    EXPECT_TRUE (help.startsWith ("Naming pattern uses current time and date:\n\n\"%c\" : auto-format\n\"%y\" : year (short)\n"));
    EXPECT_TRUE (help.endsWith ("\"%S\" : seconds"));
    EXPECT_EQ (juce::StringArray::fromLines (help).size(), 15);
}

TEST (HistoryNodeNameEditor, ClickingElsewhereStoresThePatternAsReturnDoes)
{
    PrefsRig rig;
    HistoryNodeNameEditor editor (rig.manager);
    FieldHost host (editor);
    tandro::test::TestWindow window (host);
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (editor.getTextEditor()));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.isCurrentlyModal(); }));
    editor.getTextEditor().setText ("%Y-%q", false);
    {
        tandro::test::PeerInput input (host);
        input.click ({ 50, 95 });
    }
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rig.get (historyPattern).getString() == "%Y-%%"; }));
    EXPECT_EQ (editor.getTextEditor().getText(), "%Y-%%");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.isCurrentlyModal(); }));
}

//==============================================================================
TEST (MediaSettingsComponent, AudioCacheTextFollowsTheMemory)
{
    struct Case { int memory, percent; const char* shown; };
    const Case cases[] = { { 4096, 40, "40 % (1.64GB)" }, { 2048, 20, "20 % (410MB)" }, { 1024, 0, "0 % (0MB)" } };
    for (const auto& c : cases)
    {
        PrefsRig rig;
        rig.set (SettingIds::audioCacheLimit, PropertyValue ((int32_t) c.percent));
        MediaSettingsComponent page (rig.manager, [&c] { return c.memory; });
        auto* slider = sliderOf (page.getEditor (SettingIds::audioCacheLimit));
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getTextFromValue (slider->getValue()), juce::String (c.shown)) << c.memory;
        EXPECT_FALSE (slider->isTextBoxEditable());
    }
}

TEST (MediaSettingsComponent, SecurityModeGreysTheQuitRowAndOnlyCustomShowsTheCurveSlider)
{
    PrefsRig rig;
    MediaSettingsComponent page (rig.manager, [] { return 4096; });
    EXPECT_TRUE (rig.get (SettingIds::securityMode).getBool());
    EXPECT_FALSE (page.getLabel ("askQuitLabel")->isEnabled());
    EXPECT_FALSE (page.getEditor (SettingIds::alwaysAskBeforeQuitting)->isEnabled());
    buttonOf (page.getEditor (SettingIds::securityMode))->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! rig.get (SettingIds::securityMode).getBool(); }));
    EXPECT_TRUE (page.getLabel ("askQuitLabel")->isEnabled());
    EXPECT_TRUE (page.getEditor (SettingIds::alwaysAskBeforeQuitting)->isEnabled());

    for (int preset = 0; preset < 4; ++preset)
    {
        rig.set (SettingIds::crossfaderPreset, PropertyValue ((int32_t) preset));
        EXPECT_EQ (page.getEditor (SettingIds::crossfaderCurve)->isVisible(), preset == 0) << preset;
    }
}

TEST (MediaSettingsComponent, UnitsAndDoubleClickValues)
{
    PrefsRig rig;
    rig.set (SettingIds::leadIn, PropertyValue (2000.0));
    MediaSettingsComponent page (rig.manager, [] { return 4096; });
    struct Case { int32_t id; const char* shown; double doubleClick; double stored; };
    const Case cases[] = {
        { SettingIds::leadIn, "2 s", 2, 2000.0 },      { SettingIds::leadOut, "", 5, 5000.0 },
        { SettingIds::bendValue, "", 1, 1 },           { SettingIds::startTimeA, "0 ms", 0, 0 },
        { SettingIds::crossfaderCurve, "", 50, 0.5 },
    };
    for (const auto& c : cases)
    {
        auto* slider = sliderOf (page.getEditor (c.id));
        ASSERT_NE (slider, nullptr);
        if (juce::String (c.shown).isNotEmpty())
        {
            EXPECT_EQ (slider->getTextFromValue (slider->getValue()), juce::String (c.shown));
        }
        EXPECT_EQ (slider->getDoubleClickReturnValue(), c.doubleClick);
        slider->setValue (c.doubleClick, juce::sendNotificationSync);
        const auto& value = rig.get (c.id);
        EXPECT_DOUBLE_EQ (value.isInt() ? (double) value.getInt() : value.getDouble(), c.stored);
    }
    EXPECT_EQ (sliderOf (page.getEditor (SettingIds::bendValue))->getTextValueSuffix(), " %");
    EXPECT_EQ (sliderOf (page.getEditor (SettingIds::brakeTimeB))->getMaximum(), 6000.0);
    auto* presets = comboBoxOf (page.getEditor (SettingIds::crossfaderPreset));
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getNumItems(), 4);
    EXPECT_EQ (presets->getItemText (1), "Constant Volume");
}

TEST (MediaSettingsComponent, RowsOnA600PixelPage)
{
    PrefsRig rig;
    MediaSettingsComponent page (rig.manager, [] { return 4096; });
    page.setSize (600, 633);
    // L 580, H 290, T 193, S 95, E 386.
    EXPECT_EQ (page.getLabel ("securityModeLabel")->getBounds(), juce::Rectangle<int> (10, 5, 290, 20));
    EXPECT_EQ (page.getLabel ("askQuitLabel")->getBounds(), juce::Rectangle<int> (10, 35, 435, 20));
    EXPECT_EQ (page.getLabel ("readTrackGain")->getBounds(), juce::Rectangle<int> (10, 421, 386, 20));
    EXPECT_EQ (page.getLabel ("bendLabel")->getBounds(), juce::Rectangle<int> (10, 331, 340, 20));
    EXPECT_EQ (page.getEditor (SettingIds::securityMode)->getBounds(), juce::Rectangle<int> (570, 1, 20, 20));
    EXPECT_EQ (page.getEditor (SettingIds::bpmDetectionRange)->getBounds(), juce::Rectangle<int> (300, 66, 290, 18));
    EXPECT_EQ (page.getEditor (SettingIds::syncMode)->getBounds(), juce::Rectangle<int> (397, 96, 193, 18));
    EXPECT_EQ (page.getHistoryEditor().getBounds(), juce::Rectangle<int> (10, 155, 580, 40));
    EXPECT_EQ (page.getEditor (SettingIds::userSamplesDirectory)->getBounds(), juce::Rectangle<int> (10, 271, 580, 18));
    EXPECT_EQ (page.getEditor (SettingIds::leadIn)->getBounds(), juce::Rectangle<int> (397, 301, 95, 18));
    EXPECT_EQ (page.getEditor (SettingIds::leadOut)->getBounds(), juce::Rectangle<int> (495, 301, 95, 18));
    EXPECT_EQ (page.getCurveDisplay().getBounds(), juce::Rectangle<int> (530, 513, 60, 30));
    EXPECT_EQ (page.getEditor (SettingIds::crossfaderPreset)->getBounds(), juce::Rectangle<int> (327, 513, 193, 18));
    EXPECT_EQ (page.getEditor (SettingIds::crossfaderCurve)->getBounds(), juce::Rectangle<int> (327, 533, 193, 10));
    EXPECT_EQ (page.getEditor (SettingIds::brakeTimeB)->getBounds(), juce::Rectangle<int> (495, 573, 95, 18));
    EXPECT_EQ (page.getLabel ("leadLabel")->getText(), "Lead In/Out:");
}

TEST (MediaSettingsComponent, ALanguageChangeMakesNewChoosersAndSyncListWithTheSameValues)
{
    druvo::test::ScopedEngine engine; // the sync modes' names
    PrefsRig rig;
    MediaSettingsComponent page (rig.manager, [] { return 4096; });
    auto* peak = page.getEditor (tracks_db::TracksDbSettingsProvider::peakFilesDirectory);
    auto* samples = page.getEditor (SettingIds::userSamplesDirectory);
    auto* sync = page.getEditor (SettingIds::syncMode);
    const auto peakFolder = rig.get (tracks_db::TracksDbSettingsProvider::peakFilesDirectory).getString();
    page.updateTexts();
    EXPECT_NE (page.getEditor (tracks_db::TracksDbSettingsProvider::peakFilesDirectory), peak);
    EXPECT_NE (page.getEditor (SettingIds::userSamplesDirectory), samples);
    EXPECT_NE (page.getEditor (SettingIds::syncMode), sync);
    EXPECT_EQ (page.getEditor (SettingIds::syncMode)->getParentComponent(), &page);
    EXPECT_EQ (rig.get (tracks_db::TracksDbSettingsProvider::peakFilesDirectory).getString(), peakFolder);
    auto* modes = comboBoxOf (page.getEditor (SettingIds::syncMode));
    EXPECT_EQ (modes->getSelectedId(), 3);
    EXPECT_EQ (modes->getItemText (0), "Beat");
    EXPECT_EQ (modes->getItemText (2), "Cycle");
}

TEST (MediaSettingsComponent, AStoredTempoRangeThatIsNoPresetBecomesTheShownPreset)
{
    PrefsRig rig;
    rig.set (SettingIds::bpmDetectionRange, PropertyValue (settings::IntPairPropertyValue (60, 120)));
    MediaSettingsComponent page (rig.manager, [] { return 4096; });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rig.get (SettingIds::bpmDetectionRange).toString() == "75,150"; }));
}

//==============================================================================
TEST (DisplaySettingsComponent, LayoutOnA620PixelPageAndTheAlarmSlider)
{
    PrefsRig rig;
    DisplaySettings group (rig.manager);
    auto component = group.createEditor();
    auto& page = dynamic_cast<DisplaySettingsComponent&> (*component);
    page.setSize (620, 300);
    EXPECT_EQ (page.getLanguageSelector().getBounds(), juce::Rectangle<int> (410, 21, 200, 18));
    for (auto* child : page.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (l->getWidth(), l->getName() == "endOfTrackAlarmLabel" ? 300 : 450) << l->getName();
        }
    ASSERT_NE (page.getBeatGridToggle(), nullptr);
    EXPECT_EQ (page.getBeatGridToggle()->getParentComponent()->getBounds(), juce::Rectangle<int> (590, 51, 20, 20));

    auto* alarm = page.getAlarmSlider();
    ASSERT_NE (alarm, nullptr);
    EXPECT_EQ (alarm->getTextFromValue (alarm->getValue()), "30 seconds");
    EXPECT_FALSE (alarm->isTextBoxEditable());
    EXPECT_EQ (alarm->getMinimum(), 0.0);
    EXPECT_EQ (alarm->getMaximum(), 60.0);
    EXPECT_EQ (alarm->getDoubleClickReturnValue(), 30.0);
    alarm->setValue (12, juce::sendNotificationSync);
    EXPECT_EQ (rig.get (SettingIds::endOfTrackAlarm).getInt(), 12);

    page.getBeatGridToggle()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! rig.get (SettingIds::showBeatGrid).getBool(); }));
}

TEST (DisplaySettingsComponent, TheLabelsFollowALanguageChangeAtOnce)
{
    PrefsRig rig;
    DisplaySettings group (rig.manager);
    auto page = group.createEditor();
    const auto languageLabel = [&]
    {
        for (auto* child : page->getChildren())
            if (child->getName() == "languageLabel")
                return dynamic_cast<juce::Label*> (child)->getText();
        return juce::String();
    };
    EXPECT_EQ (languageLabel(), "Language:");
    auto& localisation = *babylon::Localisation::getInstance();
    for (const auto& t : babylon::getBuiltInTranslations())
        localisation.registerLanguage (t.languageId, t.bytes, t.size);
    localisation.setLanguage (1);
    EXPECT_EQ (languageLabel(), "Langue :");
    localisation.setLanguage (0);
    EXPECT_EQ (languageLabel(), "Language:");
}

//==============================================================================
TEST (RecSettingsComponent, TheQualityRowShowsOnlyForOgg)
{
    PrefsRig rig;
    RecSettingsComponent page (rig.manager, nullptr);
    for (int format = 0; format < 4; ++format)
    {
        rig.set (SettingIds::recAudioFormat, PropertyValue ((int32_t) format));
        EXPECT_EQ (page.getEditor (SettingIds::recQuality)->isVisible(), format == 2) << format;
        EXPECT_EQ (page.getLabel ("recQuality")->isVisible(), format == 2) << format;
    }
}

TEST (RecSettingsComponent, TheExampleEndsInTheFirstInputAndTheFormatsExtension)
{
    struct Case { int mask, format; const char* ending; };
    const Case cases[] = {
        { 5, 0, " Channel A.wav\"" }, { 4, 3, " Master Mix.flac\"" }, { 0, 0, " Player A.wav\"" },
        { 32, 1, " Aux Input.aiff\"" }, { 2, 2, " Channel B.ogg\"" }, { 4, 7, " Master Mix.wav\"" },
    };
    for (const auto& c : cases)
    {
        PrefsRig rig;
        rig.set (SettingIds::recInput, PropertyValue ((int32_t) c.mask));
        rig.set (SettingIds::recAudioFormat, PropertyValue ((int32_t) c.format));
        rig.set (SettingIds::recNamingPattern, PropertyValue (juce::String ("take")));
        RecSettingsComponent page (rig.manager, nullptr);
        const auto text = page.getLabel ("recExampleFromPattern")->getText();
        EXPECT_EQ (text, "Example filename: \"take" + juce::String (c.ending)) << c.mask;
        // A language change puts a blank before the colon.
        rig.set (SettingIds::recNamingPattern, PropertyValue (juce::String ("mix")));
        page.updateTexts();
        EXPECT_EQ (page.getLabel ("recExampleFromPattern")->getText(), "Example filename : \"mix" + juce::String (c.ending));
    }
}

TEST (RecSettingsComponent, AChangedFolderAloneKeepsTheExample)
{
    PrefsRig rig;
    RecSettingsComponent page (rig.manager, nullptr);
    const auto before = page.getLabel ("recExampleFromPattern")->getText();
    rig.set (SettingIds::recBasePath, PropertyValue (rig.folder.getChildFile ("elsewhere").getFullPathName()));
    EXPECT_EQ (page.getLabel ("recExampleFromPattern")->getText(), before);
}

TEST (RecSettingsComponent, InputButtonsFollowTheMaskAndTheLastOneStays)
{
    PrefsRig rig;
    rig.set (SettingIds::recInput, PropertyValue ((int32_t) 4));
    RecSettingsComponent page (rig.manager, nullptr);
    const char* texts[] = { "A", "B", "Mix", "C", "D", "Aux" };
    for (int i = 0; i < RecSettingsComponent::numInputs; ++i)
    {
        EXPECT_EQ (page.getInputButton (i).getButtonText(), texts[i]);
        EXPECT_EQ (page.getInputButton (i).getToggleState(), i == 2) << i;
    }
    // The only selected input stays selected and nothing is written.
    page.getInputButton (2).triggerClick();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (rig.get (SettingIds::recInput).getInt(), 4);
    EXPECT_TRUE (page.getInputButton (2).getToggleState());

    page.getInputButton (0).triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rig.get (SettingIds::recInput).getInt() == 5; }));
    EXPECT_TRUE (page.getInputButton (0).getToggleState());
    page.getInputButton (2).triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rig.get (SettingIds::recInput).getInt() == 1; }));
    EXPECT_FALSE (page.getInputButton (2).getToggleState());
}

TEST (RecSettingsComponent, EverythingIsDisabledWhileRecording)
{
    PrefsRig rig;
    StubRecorder recorder;
    auto page = std::make_unique<RecSettingsComponent> (rig.manager, &recorder);
    page->setSize (540, 590);
    const auto controls = [&]
    {
        juce::Array<juce::Component*> all;
        for (auto id : { SettingIds::recBasePath, SettingIds::recAudioFormat, SettingIds::recQuality, SettingIds::recNamingPattern,
                         SettingIds::recAutoStart })
            all.add (page->getEditor (id));
        for (auto key : { "recBasePath", "recAudioFormat", "recQuality", "recNamingPattern", "recExampleFromPattern", "recInput", "recAutoStart" })
            all.add (page->getLabel (key));
        for (int i = 0; i < RecSettingsComponent::numInputs; ++i)
            all.add (&page->getInputButton (i));
        return all;
    };
    for (auto* c : controls())
        EXPECT_TRUE (c->isEnabled());
    recorder.setRecording (true);
    for (auto* c : controls())
        EXPECT_FALSE (c->isEnabled()) << c->getName();
    page->updateTexts(); // a new folder chooser is locked too
    EXPECT_FALSE (page->getEditor (SettingIds::recBasePath)->isEnabled());
    recorder.setRecording (false);
    for (auto* c : controls())
        EXPECT_TRUE (c->isEnabled());
    page.reset();
    EXPECT_EQ (recorder.listener, nullptr);
}

TEST (RecSettingsComponent, LayoutAndHelp)
{
    PrefsRig rig;
    RecSettingsComponent page (rig.manager, nullptr);
    page.setSize (540, 590);
    // H 260, B 39.
    EXPECT_EQ (page.getLabel ("recAutoStart")->getBounds(), juce::Rectangle<int> (10, 25, 390, 20));
    EXPECT_EQ (page.getEditor (SettingIds::recBasePath)->getBounds(), juce::Rectangle<int> (270, 63, 260, 18));
    EXPECT_EQ (page.getLabel ("recExampleFromPattern")->getBounds(), juce::Rectangle<int> (15, 119, 520, 40));
    EXPECT_EQ (page.getEditor (SettingIds::recAudioFormat)->getBounds(), juce::Rectangle<int> (270, 180, 260, 20));
    EXPECT_EQ (page.getInputButton (0).getBounds(), juce::Rectangle<int> (260, 260, 39, 18));
    EXPECT_EQ (page.getInputButton (5).getBounds(), juce::Rectangle<int> (480, 260, 39, 18));
    const auto help = RecSettingsComponent::getNamingHelp();
    EXPECT_TRUE (help.contains ("\n\n\"%{year}\"       : year like 2008 (or \"%Y\")\n"));
    EXPECT_TRUE (help.endsWith ("\"%{second}\"     : seconds (or \"%s\")\n"));
    EXPECT_EQ (juce::StringArray::fromLines (help).size(), 13);
}

//==============================================================================
TEST (SettingsPanel, GeneralDisplayAndRecordingAreTheProgramsPages)
{
    PrefsRig rig;
    rig.manager.setDisplaySettings (new DisplaySettings (rig.manager));
    rig.manager.enableRecordingPage (1);
    {
        SettingsPanel panel (rig.manager);
        panel.setSize (600, 634);
        EXPECT_EQ (panel.getPageNames(), juce::StringArray ({ "General", "Display", "Recording" }));
        const auto pageIn = [&] (const juce::String& name, const juce::String& slotName) -> juce::Component*
        {
            panel.setCurrentPage (name);
            auto* box = dynamic_cast<lube::ComponentBox*> (panel.getCachedPage (name));
            auto* slot = box != nullptr ? box->findSlot (slotName) : nullptr;
            return slot != nullptr && slot->getNumChildComponents() > 0 ? slot->getChildComponent (0) : nullptr;
        };
        EXPECT_EQ (panel.getCurrentPageName(), "General");
        EXPECT_NE (dynamic_cast<MediaSettingsComponent*> (pageIn ("General", "audioSettingsComp")), nullptr);
        EXPECT_NE (dynamic_cast<DisplaySettingsComponent*> (pageIn ("Display", "c")), nullptr);
        EXPECT_NE (dynamic_cast<RecSettingsComponent*> (pageIn ("Recording", "c")), nullptr);
    }
    rig.manager.setDisplaySettings (nullptr);
}
