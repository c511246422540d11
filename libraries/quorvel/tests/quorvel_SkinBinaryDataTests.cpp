#include <quorvel/quorvel_SkinBinaryData.h>

#include <maquillage/maquillage_GuiActionManager.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <maquillage/maquillage_XmlReader.h>

#include <GuiTestSupport.h>
#include <TestSupport.h>
#include <TimerBarrier.h>

#include <gtest/gtest.h>

#include <iostream>

#include <set>
#include <string>
#include <vector>

namespace
{
// Every file that the built-in skin's documents name, by folder.
const char* const skinNamesByFolder[][2] = {
    { "", "application.xml" },
    { "images\\night\\backgrounds\\",
      "black_screen_background.png bpm_screen.png extern2sources.png extern4sources.png gain.png "
      "gradient_background.png gradient_background_4sources.png hi.png lo.png mid.png mixer2sources.png "
      "mixer2sources_knobs_trans_A.png mixer2sources_knobs_trans_B.png mixer4sources.png sampler_background.png "
      "syncMeter_Background.png toolbar_background.png waveform_background.png" },
    { "images\\night\\buttons\\",
      "60x40_downoveron.png 60x40_n_downoveron.png 60x40_n_off.png 60x40_n_on.png 60x40_n_overoff.png 60x40_off.png "
      "60x40_on.png 60x40_overoff.png 60x40_y_downoveron.png 60x40_y_on.png 60x40_y_overoff.png bg_47x14_button_off.png "
      "button_26_off.png button_26_on.png button_26_overoff.png button_26_overon.png icon_arrow_12x6.png "
      "icon_arrow_12x6_up.png icon_arrow_47x14.png l_bg_47x14_button_downon.png l_bg_47x14_button_overoff.png "
      "l_bg_47x14_button_overon.png l_eq_treb_off.png l_eq_treb_on.png l_eq_treb_overoff.png l_eq_treb_overon.png "
      "r_bg_47x14_button_downon.png r_bg_47x14_button_overoff.png r_bg_47x14_button_overon.png r_eq_treb_off.png "
      "r_eq_treb_on.png r_eq_treb_overoff.png r_eq_treb_overon.png vinyl_off.png vinyl_on.png waveform_off.png "
      "waveform_R_overoff.png waveform_Y_overoff.png" },
    { "images\\night\\buttons\\beatclock\\",
      "l_start_downon.png l_start_off.png l_start_on.png l_start_overoff.png l_stop_downon.png l_stop_off.png "
      "l_stop_on.png l_stop_overoff.png r_start_downon.png r_start_off.png r_start_on.png r_start_overoff.png "
      "r_stop_downon.png r_stop_off.png r_stop_on.png r_stop_overoff.png start_off.png" },
    { "images\\night\\buttons\\comboBox\\",
      "60x40_box_downoveron.png 60x40_box_off.png 60x40_box_on.png 60x40_box_overoff.png 60x40_box_y_downoveron.png "
      "60x40_box_y_on.png 60x40_box_y_overoff.png bpm_down_off.png bpm_up_off.png" },
    { "images\\night\\buttons\\quantizeSelector\\",
      "q_icon_arrow.png q_selector_bg_down.png q_selector_bg_off.png q_selector_bg_over.png" },
    { "images\\night\\buttons\\snapSelector\\",
      "snap_icon_arrow.png snap_selector_bg_down.png snap_selector_bg_off.png snap_selector_bg_over.png" },
    { "images\\night\\knobs\\",
      "potard_r.png potard_r_over.png potard_w.png potard_w_over.png potard_y.png potard_y_over.png" },
    { "images\\night\\labels\\",
      "amount_label.png bpm_down_off.png bpm_up_off.png cue_label.png depth_label.png fullscreen_off.png "
      "fullscreen_on.png fx1_off.png fx2_off.png l_pitch_label.png label_aux.png label_locator.png master.png mix.png "
      "preferences_off.png preferences_on.png r_pitch_label.png slip_off.png slip_on.png" },
    { "images\\night\\labels\\sampler\\",
      "l_start_label_off.png l_start_label_on.png l_stop_label_off.png l_stop_label_on.png link_icon_off.png "
      "link_icon_on.png r_start_label_off.png r_start_label_on.png r_stop_label_off.png r_stop_label_on.png "
      "save_icon_off.png save_icon_on.png sync_on.png vol_icon_00.png vol_icon_01.png vol_icon_02.png "
      "vol_icon_03.png vol_icon_04.png" },
    { "images\\night\\logo\\", "Quorvellogo.png" },
    { "images\\night\\sliders\\",
      "crossfader.png crossfader_over.png h_slider_track.png slider.png slider_over_r.png slider_over_y.png" },
    { "images\\night\\sliders\\sampler\\", "h_slider_track.png l_vol_slider_over.png r_vol_slider_over.png vol_slider.png" },
    { "modules\\",
      "module.extern2sources.xml module.extern4sources.xml module.fx.xml module.mixer2sources.xml "
      "module.mixer4sources.xml module.pad.xml module.player1.xml module.player2.xml module.sampler1.xml "
      "module.sampler2.xml module.synczone.xml module.toolbar.xml" },
    { "scripts\\", "message.js script.main.js script.misc.js script.mixer.js script.pad.js script.togglers.js" },
    { "styles\\",
      "style.components.default.xml style.components.night.xml style.generic.xml style.main.xml "
      "style.module.debugtoolbar.xml style.module.fx.xml style.module.mixer.xml style.module.player.xml "
      "style.module.sampler.xml style.module.synczone.xml style.module.toolbar.xml" },
};

juce::StringArray namesTheSkinUses()
{
    juce::StringArray names;
    for (const auto& folder : skinNamesByFolder)
        for (const auto& name : juce::StringArray::fromTokens (folder[1], " ", {}))
            names.add (juce::String (folder[0]) + name);
    return names;
}

/** The deck, mixer, effect, sampler, sync-zone and pad documents come as one
    set: a build without any of them (the panels' skin not yet in) checks the
    rest; once one is there, every one must be. */
bool isPanelDocument (const juce::String& name)
{
    return (name.startsWith ("modules\\") && name != "modules\\module.toolbar.xml")
           || name.startsWith ("styles\\style.module.player") || name.startsWith ("styles\\style.module.mixer")
           || name.startsWith ("styles\\style.module.fx") || name.startsWith ("styles\\style.module.sampler")
           || name.startsWith ("styles\\style.module.synczone");
}

bool hasPanelDocuments()
{
    for (const auto& name : quorvel::getSkinResourceNames())
        if (isPanelDocument (name))
            return true;
    return false;
}

/** The names to check in this build. */
juce::StringArray namesToCheck()
{
    auto names = namesTheSkinUses();
    if (! hasPanelDocuments())
    {
        std::cout << "[   NOTE   ] the panels' skin documents are not in this build: checking the others\n";
        for (int i = names.size(); --i >= 0;)
            if (isPanelDocument (names[i]))
                names.remove (i);
    }
    return names;
}

/** The lines the skin engine logged (its errors go to the log). */
juce::StringArray skinErrorsIn (const tandro::test::ScopedLogCapture& log)
{
    juce::StringArray errors;
    for (const auto& line : log.getLines())
        if (line.startsWith ("Skin"))
            errors.add (line);
    return errors;
}

/** The built-in skin with another main document. */
class BuiltInSkinWithMain : public quorvel::SkinBinaryData
{
public:
    explicit BuiltInSkinWithMain (juce::String text) : mainText (std::move (text)) {}
    juce::String getMainDocumentText() override { return mainText; }

private:
    juce::String mainText;
};

/** A window of the program's size with a scripting layout manager. */
struct SkinWindow
{
    SkinWindow()
    {
        window.setSize (1280, 720);
        window.addToDesktop (0);
        window.setVisible (true);
        manager.initialise (&window, nullptr, 0, 0, false, true);
        manager.registerNativeComponent (&collection, "collection");
    }

    ~SkinWindow()
    {
        manager.clearLayout (true, true, true);
        window.removeFromDesktop();
        // The script engine serves the whole process; a program deletes it
        // at its shut-down, a test when it is done.
        maquillage::GuiActionManager::deleteInstance();
    }

    juce::String run (const juce::String& script) { return manager.evaluateScript (script); }
    maquillage::LayoutComponent* find (const juce::String& id) const { return manager.findComponentById (id); }
    int describedHeight (const juce::String& id) const { return find (id)->getDescribedStyle().height.get().value; }
    int describedY (const juce::String& id) const { return find (id)->getDescribedStyle().y.get().value; }

    juce::Component window;
    juce::Component collection;
    maquillage::LayoutManager manager;
};

/** The head of the real main document, in its text form. */
juce::String mainHeadText()
{
    quorvel::SkinBinaryData source;
    juce::String error;
    auto root = maquillage::detail::parseSkinXml (source.getMainDocumentText(), "application.xml", error);
    if (root == nullptr)
        return {};
    auto* head = maquillage::detail::getChildPath (*root, "head");
    return head != nullptr ? head->toString (juce::XmlElement::TextFormat().withoutHeader()) : juce::String();
}

juce::String slashed (const juce::String& name)
{
    return name.replaceCharacter ('\\', '/');
}

/** A main document that reaches one built-in document the way the skin does. */
juce::String mainDocumentFor (const juce::String& name)
{
    const auto path = slashed (name);
    if (name.startsWith ("styles\\"))
        return "<application><head><style source=\"" + path + "\"/></head><body/></application>";

    if (name.startsWith ("scripts\\"))
    {
        // A script may use what the scripts before it define: load those first.
        juce::String scripts;
        for (const auto* script : { "message.js", "script.misc.js", "script.main.js", "script.togglers.js",
                                    "script.mixer.js", "script.pad.js" })
        {
            scripts << "<script source=\"scripts/" << script << "\"/>";
            if (path == juce::String ("scripts/") + script)
                break;
        }
        return "<application><head>" + scripts + "</head><body/></application>";
    }

    // A module, with the styles and scripts of the main document.
    return "<application>" + mainHeadText() + "<body><block source=\"" + path + "\"/></body></application>";
}

std::vector<std::string> builtInDocumentNames()
{
    std::vector<std::string> names;
    for (const auto& name : quorvel::getSkinResourceNames())
        if (name.endsWith (".xml") || name.endsWith (".js"))
            names.push_back (name.toStdString());
    return names;
}
}

//==============================================================================
TEST (SkinBinaryData, NamesHashTheFrameworkWay)
{
    EXPECT_EQ (maquillage::SkinSource::hashName ("application.xml"), 0xB5979679u);
    EXPECT_NE (maquillage::SkinSource::hashName ("styles/style.main.xml"),
               maquillage::SkinSource::hashName ("styles\\style.main.xml"));
}

TEST (SkinBinaryData, ResourcesAreFoundByExactName)
{
    int size = -1;
    EXPECT_NE (quorvel::getSkinResource ("application.xml", size), nullptr);
    EXPECT_GT (size, 0);

    for (const auto* miss : { "Application.xml", "styles/style.main.xml", "styles", "styles\\", "", "application.xml " })
    {
        SCOPED_TRACE (miss);
        size = -1;
        EXPECT_EQ (quorvel::getSkinResource (miss, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST (SkinBinaryData, HoldsEveryFileTheSkinNamesUnderOneHashEach)
{
    const auto stored = quorvel::getSkinResourceNames();
    for (const auto& name : namesToCheck())
    {
        SCOPED_TRACE (name);
        int size = 0;
        EXPECT_NE (quorvel::getSkinResource (name, size), nullptr);
        EXPECT_GT (size, 0);
    }

    std::set<juce::uint32> hashes;
    for (const auto& name : stored)
        EXPECT_TRUE (hashes.insert (maquillage::SkinSource::hashName (name)).second) << name;
}

TEST (SkinBinaryData, TheMainStyleReadsTheSameThroughBothSeparators)
{
    quorvel::SkinBinaryData source;
    EXPECT_TRUE (source.isBuiltIn());

    const auto slash = source.loadText ("styles/style.main.xml");
    const auto backslash = source.loadText ("styles\\style.main.xml");
    EXPECT_EQ ((int) slash.getNumBytesAsUTF8(), 3676);
    EXPECT_EQ (slash, backslash);
    int size = 0;
    quorvel::getSkinResource ("styles\\style.main.xml", size);
    EXPECT_EQ (size, 3676);

    EXPECT_EQ (source.loadText ("styles/none.xml"), "");
    EXPECT_EQ (source.loadText ("Styles/style.main.xml"), "");
    EXPECT_TRUE (source.getMainDocumentText().contains ("<application>"));
}

TEST (SkinBinaryData, AnImageIsDecodedOnceAndThenServedByTheImageCache)
{
    quorvel::SkinBinaryData source;
    const juce::String path ("images/night/logo/Quorvellogo.png");
    juce::ImageCache::releaseUnusedImages();

    const auto first = source.loadImage (path);
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 115);
    EXPECT_EQ (first.getHeight(), 30);
    // The cache holds it under the path as given.
    EXPECT_EQ (juce::ImageCache::getFromHashCode (path.hashCode64()).getPixelData(), first.getPixelData());

    const auto second = source.loadImage (path);
    EXPECT_EQ (first.getPixelData(), second.getPixelData());

    // The other separator reaches the same file, cached under its own form.
    const auto backslashed = source.loadImage ("images\\night\\logo\\Quorvellogo.png");
    ASSERT_TRUE (backslashed.isValid());
    EXPECT_EQ (backslashed.getWidth(), 115);

    EXPECT_TRUE (source.loadImage ("images/none.png").isNull());
    EXPECT_TRUE (source.loadImage ("").isNull());
    // Bytes that are no picture give no image.
    EXPECT_TRUE (source.loadImage ("application.xml").isNull());
}

TEST (SkinBinaryData, EveryPictureTheStylesNameIsInTheStore)
{
    quorvel::SkinBinaryData source;
    int checked = 0;
    for (const auto& name : quorvel::getSkinResourceNames())
    {
        if (! name.endsWith (".xml"))
            continue;
        juce::String error;
        auto document = maquillage::detail::parseSkinXml (source.loadText (name), name, error);
        ASSERT_NE (document, nullptr) << error;
        std::function<void (const juce::XmlElement&)> visit = [&] (const juce::XmlElement& element)
        {
            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                const auto value = element.getAttributeValue (i);
                if (! value.startsWith ("images/"))
                    continue;
                SCOPED_TRACE (name + ": " + value);
                EXPECT_TRUE (source.loadImage (value).isValid());
                ++checked;
            }
            for (auto* child : element.getChildIterator())
                visit (*child);
        };
        visit (*document);
    }
    EXPECT_GT (checked, 10);
}

//==============================================================================
class BuiltInDocument : public ::testing::TestWithParam<std::string>
{
};

TEST_P (BuiltInDocument, LoadsThroughTheSkinEngineWithoutAnError)
{
    const juce::String name (GetParam());
    tandro::test::ScopedLogCapture log;
    {
        SkinWindow skin;
        auto* source = name == "application.xml" ? new quorvel::SkinBinaryData()
                                                 : new BuiltInSkinWithMain (mainDocumentFor (name));
        ASSERT_EQ (skin.manager.loadApplication (source, true, true, true), 0);

        if (name.startsWith ("modules\\"))
        {
            EXPECT_TRUE (skin.manager.getLoadedDocuments().contains (slashed (name)));
        }
        if (name.startsWith ("styles\\"))
        {
            EXPECT_TRUE (skin.manager.getStyleSheet().getStyleSources().contains (slashed (name)));
            EXPECT_FALSE (skin.manager.getStyleSheet().getDefinitions().empty());
        }
        if (name == "application.xml")
        {
            // Every module the main document names is there.
            for (const auto& module : namesToCheck())
            {
                if (module.startsWith ("modules\\") && module != "modules\\module.pad.xml")
                {
                    EXPECT_TRUE (skin.manager.getLoadedDocuments().contains (slashed (module))) << module;
                }
            }
            EXPECT_FALSE (skin.manager.getStyleSheet().isSourceEnabled ("styles/style.components.default.xml"));
            EXPECT_TRUE (skin.manager.getStyleSheet().isSourceEnabled ("styles/style.main.xml"));
        }
        if (auto* engine = skin.manager.getScriptEngine())
        {
            EXPECT_EQ (engine->getLastError(), "");
        }
    }
    EXPECT_TRUE (skinErrorsIn (log).isEmpty()) << skinErrorsIn (log).joinIntoString ("\n");
}

TEST (BuiltInDocumentCheck, SeesAScriptThatFailsAndADocumentThatDoesNotParse)
{
    for (const auto* main : { "<application><head><script>noSuchFunction();</script></head><body/></application>",
                              "<application><head><style source=\"styles/style.main.xml\"/></head><body>" })
    {
        SCOPED_TRACE (main);
        tandro::test::ScopedLogCapture log;
        {
            SkinWindow skin;
            skin.manager.loadApplication (new BuiltInSkinWithMain (main), true, true, true);
        }
        EXPECT_FALSE (skinErrorsIn (log).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P (EveryOne, BuiltInDocument, ::testing::ValuesIn (builtInDocumentNames()),
                          [] (const ::testing::TestParamInfo<std::string>& documentName)
                          {
                              std::string id;
                              for (const char c : documentName.param)
                                  id += std::isalnum ((unsigned char) c) ? c : '_';
                              return id;
                          });

//==============================================================================
TEST (BuiltInSkin, LaysOutTheMainWindow)
{
    SkinWindow skin;
    ASSERT_EQ (skin.manager.loadApplication (new quorvel::SkinBinaryData(), true, true, true), 0);

    for (const auto* id : { "bodyWrapper", "toolbarBody", "toolbarWindows", "toolbar", "hud", "beatMatcher", "fxLine",
                            "session", "playerAndMixer", "leftSession", "columnMixer", "mixerLine", "mixer",
                            "rightSession", "collection", "menuBar", "quorvelLogo", "cueBlock", "cueVolume", "cueMix",
                            "masterLabel", "masterVolume", "masterVuMeter", "limiter", "digitalClock", "fullscreen",
                            "preferences", "toggleRecord", "recordTime", "auxVumeter", "auxGain", "auxLabel" })
    {
        SCOPED_TRACE (id);
        ASSERT_NE (skin.find (id), nullptr);
        EXPECT_TRUE (skin.find (id)->isVisible());
    }
    EXPECT_EQ (skin.find ("collection")->getContentComponent(), &skin.collection);
    EXPECT_EQ (skin.find ("fullscreen")->getAddress (maquillage::LayoutComponent::inputAddress), "app(FullScreen)");
    EXPECT_EQ (skin.find ("preferences")->getAddress (maquillage::LayoutComponent::inputAddress), "app(Preferences)");

    // The window line (23 px) and the parameter line (34 px), then the fixed lines.
    EXPECT_EQ (skin.find ("toolbarWindows")->getBounds(), juce::Rectangle<int> (0, 0, 1280, 23));
    EXPECT_EQ (skin.find ("toolbar")->getBounds(), juce::Rectangle<int> (0, 23, 1280, 34));
    EXPECT_EQ (skin.find ("hud")->getBounds(), juce::Rectangle<int> (0, 57, 1280, 80));
    EXPECT_EQ (skin.find ("fxLine")->getBounds(), juce::Rectangle<int> (0, 137, 1280, 44));
    EXPECT_EQ (skin.find ("session")->getBounds(), juce::Rectangle<int> (0, 181, 1280, 398));
    EXPECT_EQ (skin.find ("collection")->getBounds(), juce::Rectangle<int> (0, 581, 1280, 139));
    EXPECT_EQ (skin.find ("columnMixer")->getWidth(), 177);

    // The toolbar's groups.
    EXPECT_EQ (skin.find ("quorvelLogo")->getBounds(), juce::Rectangle<int> (10, 2, 105, 30));
    EXPECT_EQ (skin.find ("cueBlock")->getWidth(), 160);
    EXPECT_EQ (skin.find ("cueVolume")->getBounds().withPosition (0, skin.find ("cueVolume")->getY()),
               juce::Rectangle<int> (0, 4, 30, 29));
    EXPECT_EQ (skin.find ("masterVuMeter")->getBounds().getWidth(), 114);
    EXPECT_EQ (skin.find ("limiter")->getHeight(), 21);
    EXPECT_EQ (skin.find ("limiter")->getY(), 6);
    EXPECT_EQ (skin.find ("digitalClock")->getBounds(), juce::Rectangle<int> (1212, 0, 68, 34));
    EXPECT_EQ (skin.find ("fullscreen")->getBounds(), juce::Rectangle<int> (1183, 4, 26, 26));
    EXPECT_EQ (skin.find ("preferences")->getBounds(), juce::Rectangle<int> (1154, 4, 26, 26));
    EXPECT_EQ (skin.find ("recordTime")->getWidth(), 60);
    EXPECT_FALSE (skin.find ("debugCommand")->isVisible());

    EXPECT_EQ (skin.manager.getCurrentCase ("toolbarWin"), "window");
    EXPECT_FALSE (skin.find ("zoneFullScreen")->isVisible());
    EXPECT_FALSE (skin.find ("pong")->isVisible());
}

//==============================================================================
/** The real built-in skin with its scripts, in a window of the program's size. */
class BuiltInSkinScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (skin.manager.loadApplication (new quorvel::SkinBinaryData(), true, true, true), 0);
        engine = skin.manager.getScriptEngine();
        ASSERT_NE (engine, nullptr);
    }

    juce::String run (const juce::String& script) { return skin.run (script); }
    void pressKey (const char* description)
    {
        engine->keyPressed (juce::KeyPress::createFromDescription (description), &skin.window);
    }

    SkinWindow skin;
    maquillage::GuiActionManager* engine = nullptr;
};

TEST_F (BuiltInSkinScripts, EveryFunctionTheProgramCallsIsDefined)
{
    for (const auto* function :
         { "setMixerMode", "setFxToDualMode", "setFxToSingleMode", "changeSlipAState", "changeSlipBState",
           "forceDisplayOfWaveformButtonsA", "forceDisplayOfWaveformButtonsB", "toggleCovers", "setCoversVisible",
           "showSensitivZone", "hideSensitivZone", "showFullScreenBar", "hideFullScreenBar", "clearTimerFullScreenBar",
           "toggleComponentState", "toggleComponent", "toggleVisibility", "toggleFxLine", "browseCollection",
           "toggleSamplers", "setSamplersVisible", "toggleLocators", "setLocatorsVisible", "togglePlayers", "exec",
           "bindMessage", "triggerMessage", "handlePadVolumeChange", "toggleSaveButton", "toggleBeatClock" })
        EXPECT_EQ (run (juce::String ("typeof ") + function), "function") << function;

    // The calls the program makes at start do not fail.
    for (const auto* call : { "setMixerMode(0);", "setFxToDualMode();", "setFxToSingleMode();", "changeSlipAState(1);",
                              "changeSlipBState(0);", "forceDisplayOfWaveformButtonsA(1)", "setCoversVisible(1);",
                              "setLocatorsVisible(false);", "setSamplersVisible(true);", "toggleBeatClock(1,2)",
                              "toggleBeatClock(2,0)" })
    {
        juce::String ignored;
        EXPECT_EQ (engine->evaluate (call, ignored, 0), 0) << call << ": " << engine->getLastError();
    }
}

TEST_F (BuiltInSkinScripts, TheSessionIsAsHighAsWhatItShows)
{
    struct Case
    {
        const char* script;
        int session;
        int player;
    };
    const Case cases[] = {
        { "setSamplersVisible(false); setLocatorsVisible(true);", 297, 295 },
        { "setSamplersVisible(true); setLocatorsVisible(true);", 451, 295 },
        { "setSamplersVisible(true); setLocatorsVisible(false);", 451, 253 },
        { "setSamplersVisible(false); setLocatorsVisible(false);", 255, 253 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        run (c.script);
        EXPECT_EQ (run ("getSessionHeight()"), juce::String (c.session));
        EXPECT_EQ (skin.describedHeight ("session"), c.session);
        EXPECT_EQ (run ("getPlayerHeight()"), juce::String (c.player));
        if (skin.find ("playerA") != nullptr)
        {
            EXPECT_EQ (skin.describedHeight ("playerA"), c.player);
            EXPECT_EQ (skin.describedHeight ("playerB"), c.player);
        }
    }

    // The toggles flip the state they read from the skin.
    const bool samplers = skin.find ("samplerLineA")->getDescribedStyle().visible.get();
    run ("toggleSamplers();");
    EXPECT_NE (skin.find ("samplerLineA")->getDescribedStyle().visible.get(), samplers);
    EXPECT_EQ (skin.find ("samplerLineB")->getDescribedStyle().visible.get(),
               skin.find ("samplerLineA")->getDescribedStyle().visible.get());
}

TEST_F (BuiltInSkinScripts, TheSamplersTakeTheMixerToItsFourSourceCaseAndBack)
{
    if (skin.find ("mixer2sources") == nullptr)
        GTEST_SKIP() << "the mixer modules are not in this build";

    run ("setSamplersVisible(false);");
    skin.manager.switchCase ("mixer", "2p");
    run ("var seenModes = []; bindMessage('mixerMode', function (mode) { seenModes.push(mode); });");

    run ("setSamplersVisible(true);");
    EXPECT_EQ (skin.manager.getCurrentCase ("mixer"), "4p");
    EXPECT_EQ (run ("getMixerMode()"), "1");
    EXPECT_EQ (run ("seenModes.join(',')"), "1");

    run ("setSamplersVisible(false);");
    EXPECT_EQ (skin.manager.getCurrentCase ("mixer"), "2p");
    EXPECT_EQ (run ("seenModes.join(',')"), "1,0");
}

TEST_F (BuiltInSkinScripts, TheFullScreenBarComesAndGoesByItsTimers)
{
    const auto pending = [this] { return run ("fullScreenBarTimer") != "-1"; };
    // The bar stays while the pointer rests on it (where the display put it).
    const auto slidOut = [this]
    { return skin.describedY ("menuBar") == -25 || skin.manager.isMouseOverComponent ("menuBar"); };

    // The pointer rests far from the top row: only the scripts move the bar.
    tandro::test::PeerInput input (skin.window);
    input.move ({ 640, 400 });

    // Entering full screen: the zone shows, the bar goes after its delay.
    run ("showSensitivZone();");
    EXPECT_EQ (skin.manager.getCurrentCase ("toolbarWin"), "fullScreen");
    EXPECT_TRUE (skin.find ("sensitivZone")->getDescribedStyle().visible.get());
    EXPECT_TRUE (pending());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! pending(); }, 10000));
    EXPECT_TRUE (slidOut());
    run ("getComponent('menuBar').y = '-25px';");

    // The mouse leaving the top line before the delay brings nothing.
    run ("showFullScreenBar();");
    run ("clearTimerFullScreenBar();");
    ASSERT_TRUE (tandro::test::runTimersDueWithin (700));
    EXPECT_EQ (skin.describedY ("menuBar"), -25);

    // Resting there brings the bar in.
    run ("showFullScreenBar();");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! pending(); }, 10000));
    EXPECT_EQ (skin.describedY ("menuBar"), 0);

    // A modal window keeps it: the hide tries again until the window is gone.
    juce::Component modal;
    modal.setSize (10, 10);
    modal.addToDesktop (0);
    modal.enterModalState (false);
    run ("hideFullScreenBar();");
    ASSERT_TRUE (tandro::test::runTimersDueWithin (700));
    EXPECT_EQ (skin.describedY ("menuBar"), 0);
    EXPECT_TRUE (pending());
    modal.exitModalState (0);
    modal.removeFromDesktop();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! pending(); }, 10000));
    EXPECT_TRUE (slidOut());

    // Leaving full screen puts the bar back at once and forgets the timer.
    run ("showFullScreenBar();");
    run ("hideSensitivZone();");
    EXPECT_EQ (skin.describedY ("menuBar"), 0);
    EXPECT_FALSE (pending());
    EXPECT_EQ (skin.manager.getCurrentCase ("toolbarWin"), "window");
    EXPECT_FALSE (skin.find ("sensitivZone")->getDescribedStyle().visible.get());
}

TEST_F (BuiltInSkinScripts, ThePointerOnTheTopRowBringsTheBarAndLeavingItTakesItAway)
{
    const auto pending = [this] { return run ("fullScreenBarTimer") != "-1"; };
    run ("showSensitivZone();");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! pending(); }, 10000));
    run ("getComponent('menuBar').y = '-25px';");
    auto* bar = skin.find ("menuBar");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return bar->getY() == -25; }, 10000));

    tandro::test::PeerInput input (skin.window);
    input.move ({ 640, 200 });
    input.move ({ 640, 0 });
    EXPECT_TRUE (pending()) << "the top row's mouse enter starts the delay";
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return skin.describedY ("menuBar") == 0; }, 10000));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return bar->getY() == 0; }, 10000));

    // Leaving the bar takes it away.
    input.move ({ 640, 10 });
    input.move ({ 640, 200 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return skin.describedY ("menuBar") == -25; }, 10000));
    input.leave();
}

TEST_F (BuiltInSkinScripts, TheGameOpensOnItsKeySequenceOnly)
{
    const auto sequence = { "cursor up", "cursor up", "cursor down", "cursor down", "cursor left", "cursor right",
                            "cursor left", "cursor right", "b", "a" };
    const auto shown = [this] { return skin.find ("pong")->getDescribedStyle().visible.get(); };

    // Another key in the middle does not break the sequence.
    int n = 0;
    for (const auto* key : sequence)
    {
        pressKey (key);
        if (++n == 4)
            pressKey ("x");
    }
    EXPECT_TRUE (shown());
    EXPECT_EQ (run ("isPongRunning()"), "true");
    EXPECT_EQ (engine->getNumKeyPressHandlers(), 6 + 4);

    // The racket keys move racket A and keep it inside.
    run ("pongRacketAY = 0;");
    pressKey ("q");
    EXPECT_EQ (run ("pongRacketAY"), "20");
    pressKey ("a");
    pressKey ("a");
    EXPECT_EQ (run ("pongRacketAY"), "0");

    // Typing it again ends the game.
    for (const auto* key : sequence)
        pressKey (key);
    EXPECT_FALSE (shown());
    EXPECT_EQ (run ("isPongRunning()"), "false");
    EXPECT_EQ (engine->getNumKeyPressHandlers(), 6);

    // One of the six keys in the middle breaks it.
    n = 0;
    for (const auto* key : sequence)
    {
        pressKey (key);
        if (++n == 4)
            pressKey ("cursor right");
    }
    EXPECT_FALSE (shown());
}

TEST_F (BuiltInSkinScripts, TheDebugCommandRunsWhatIsTyped)
{
    EXPECT_EQ (run ("exec('6 * 7')"), "42");
    run ("exec('var typedInTheField = 1;')");
    EXPECT_EQ (run ("typedInTheField"), "1");
}
