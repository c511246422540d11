#include <druvo/preferences/druvo_MediaSettingsComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/settings/druvo_BpmRangePropertyEditor.h>
#include <druvo/settings/druvo_PageEditors.h>
#include <druvo/settings/druvo_SettingChoiceLists.h>

#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

#include <cmath>

namespace druvo
{
namespace
{
using Db = tracks_db::TracksDbSettingsProvider;

/** The labels of the page, top to bottom: key and English text. */
constexpr const char* mediaLabels[][2] = {
    { "securityModeLabel", "Security mode" },
    { "askQuitLabel", "Always ask before quitting" },
    { "bpmRangeLabel", "BPM detection range" },
    { "syncModes", "Sync Mode" },
    { "writeTagsLabel", "Save changes in Tags" },
    { "peakDirectoryLabel", "Peak files directory" },
    { "samplesDirectoryLabel", "User samples directory" },
    { "leadLabel", "Lead In/Out" },
    { "bendLabel", "Pitch Bend" },
    { "audioCacheLabel", "Audio Cache (% RAM)" },
    { "fxBiTweak", "Use bidimensional Fx" },
    { "readTrackGain", "Read track gain at load" },
    { "resetPitchAtLoad", "Reset Player's pitch at track load" },
    { "crossfaderReverseLabel", "Reverse crossfader" },
    { "crossfaderCurvePresetLabel", "Crossfader curve preset" },
    { "playerAStartBrakeLabel", "Player A Start/Brake" },
    { "playerBStartBrakeLabel", "Player B Start/Brake" },
};

/** The sliders whose text box shows a unit, by setting. */
constexpr int32_t millisecondSliders[] = { SettingIds::startTimeA, SettingIds::brakeTimeA, SettingIds::startTimeB,
                                           SettingIds::brakeTimeB };
constexpr int32_t secondSliders[] = { SettingIds::leadIn, SettingIds::leadOut };
} // namespace

MediaSettingsComponent::MediaSettingsComponent (settings::SettingsManager& m, std::function<int()> memory)
    : manager (m),
      memoryMegabytes (memory ? std::move (memory) : std::function<int()> ([] { return juce::SystemStats::getMemorySizeInMegabytes(); })),
      folderEditor (juce::translate ("Browse"), true, {}, {})
{
    settings::BoolPropertyEditor toggle ({}, false, false);
    for (const auto id : { SettingIds::securityMode, SettingIds::alwaysAskBeforeQuitting, (int32_t) Db::writeTagsInFiles,
                           SettingIds::readTrackGainAtLoad, SettingIds::resetPlayersPitchAtTrackLoad, SettingIds::crossfaderReverse,
                           SettingIds::fxTweakDepth })
        rows.addEditor (id, toggle);
    BpmRangePropertyEditor bpm;
    rows.addEditor (SettingIds::bpmDetectionRange, bpm);

    struct Slider
    {
        int32_t id;
        settings::IntPropertyEditor editor;
    };
    Slider sliders[] = {
        { SettingIds::bendValue, { 1, 50, 1, 1.0 } },        { SettingIds::leadIn, { 0, 60, 2, 0.001 } },
        { SettingIds::leadOut, { 0, 60, 5, 0.001 } },        { SettingIds::audioCacheLimit, { 0, 60, 60, 1.0 } },
        { SettingIds::crossfaderCurve, { 0, 100, 50, 100.0 } }, { SettingIds::startTimeA, { 0, 6000, 0, 1.0 } },
        { SettingIds::brakeTimeA, { 0, 6000, 0, 1.0 } },     { SettingIds::startTimeB, { 0, 6000, 0, 1.0 } },
        { SettingIds::brakeTimeB, { 0, 6000, 0, 1.0 } },
    };
    for (auto& slider : sliders)
        rows.addEditor (slider.id, slider.editor);
    if (auto* bend = sliderOf (getEditor (SettingIds::bendValue)))
    {
        bend->setTextValueSuffix (" %");
        bend->setTextBoxIsEditable (false);
    }
    if (auto* cache = sliderOf (getEditor (SettingIds::audioCacheLimit)))
        cache->setTextValueSuffix (" %");
    if (auto* curve = sliderOf (getEditor (SettingIds::crossfaderCurve)))
        curve->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    juce::StringArray curves;
    fillCrossfaderCurveList (curves);
    settings::ListPropertyEditor presets (curves);
    rows.addEditor (SettingIds::crossfaderPreset, presets);

    for (const auto& label : mediaLabels)
        rows.addLabel (label[0]);

    history = std::make_unique<HistoryNodeNameEditor> (manager);
    addAndMakeVisible (*history);
    curveDisplay = std::make_unique<CrossfaderCurveSettingDisplay> (&manager);
    addAndMakeVisible (*curveDisplay);

    // The folder choosers and the sync-mode list are made by languageChanged.
    updateTexts();
    manager.addListener (this);
    manager.sendAllSettings (*this);
}

MediaSettingsComponent::~MediaSettingsComponent()
{
    manager.removeListener (this);
    history.reset(); // its tooltip leaves this page first
}

juce::String MediaSettingsComponent::audioCacheSuffix (int percent, int megabytesPlusOne)
{
    const double x = (double) megabytesPlusOne * (double) percent / 100.0;
    if (x > 1000.0)
        return " % (" + juce::String (x / 1000.0, 2) + "GB)";
    return " % (" + juce::String (juce::roundToInt (x)) + "MB)";
}

void MediaSettingsComponent::updateTexts()
{
    const auto colon = juce::translate (":");
    for (const auto& label : mediaLabels)
        rows.label (label[0])->setText (juce::translate (label[1]) + colon, juce::dontSendNotification);

    for (const auto id : millisecondSliders)
        if (auto* slider = sliderOf (getEditor (id)))
        {
            slider->setTextValueSuffix (" " + juce::translate ("ms"));
            slider->setTextBoxIsEditable (false);
        }
    for (const auto id : secondSliders)
        if (auto* slider = sliderOf (getEditor (id)))
        {
            slider->setTextValueSuffix (" " + juce::translate ("s"));
            slider->setTextBoxIsEditable (false);
        }

    folderEditor.browseButtonText = juce::translate ("Browse");
    folderEditor.extraText = "Choose a new directory for Peak files";
    rows.addEditor (Db::peakFilesDirectory, folderEditor);
    folderEditor.extraText = "Choose a new directory for Samples files";
    rows.addEditor (SettingIds::userSamplesDirectory, folderEditor);

    juce::StringArray modes;
    fillSyncModeList (modes);
    settings::ListPropertyEditor syncModes (modes);
    rows.addEditor (SettingIds::syncMode, syncModes);

    history->getTooltip().setTooltipText (HistoryNodeNameEditor::getHistoryHelp());
    resized();
    repaint();
}

void MediaSettingsComponent::settingChanged (settings::SettingsManager&, int32_t id)
{
    if (id == SettingIds::securityMode)
    {
        const bool enabled = ! manager.getValue (id).getBool();
        rows.label ("askQuitLabel")->setEnabled (enabled);
        getEditor (SettingIds::alwaysAskBeforeQuitting)->setEnabled (enabled);
    }
    else if (id == SettingIds::audioCacheLimit)
    {
        updateAudioCacheText();
    }
    else if (id == SettingIds::crossfaderPreset)
    {
        getEditor (SettingIds::crossfaderCurve)->setVisible (manager.getValue (id).getInt() == 0);
    }
}

void MediaSettingsComponent::updateAudioCacheText()
{
    auto* slider = sliderOf (getEditor (SettingIds::audioCacheLimit));
    if (slider == nullptr)
        return;
    slider->setTextBoxIsEditable (false);
    slider->setTextValueSuffix (audioCacheSuffix (manager.getValue (SettingIds::audioCacheLimit).getInt(), memoryMegabytes() + 1));
}

void MediaSettingsComponent::placeRight (int32_t id, int width, int height, int rightEdge, int y)
{
    if (auto* editor = getEditor (id))
        editor->setBounds (rightEdge - width, y, width, height);
}

void MediaSettingsComponent::resized()
{
    const int w = getWidth();
    const int l = w - 20;
    const int h = l / 2;
    const int t = l / 3;
    const int s = (int) std::lround (t / 2.0) - 2;
    const int e = (int) (l / 1.5);
    const int right = w - 10;

    struct Row
    {
        const char* label;
        int y, width;
    };
    const Row labelRows[] = {
        { "securityModeLabel", 5, h },       { "askQuitLabel", 35, h + h / 2 },     { "bpmRangeLabel", 65, h },
        { "syncModes", 95, h },              { "writeTagsLabel", 125, l },          { "peakDirectoryLabel", 195, l },
        { "samplesDirectoryLabel", 248, l }, { "leadLabel", 301, h },               { "bendLabel", 331, h + 50 },
        { "audioCacheLabel", 361, h },       { "fxBiTweak", 391, h },               { "readTrackGain", 421, e },
        { "resetPitchAtLoad", 451, e },      { "crossfaderReverseLabel", 481, h },  { "crossfaderCurvePresetLabel", 511, h },
        { "playerAStartBrakeLabel", 553, h }, { "playerBStartBrakeLabel", 573, h },
    };
    for (const auto& row : labelRows)
        rows.label (row.label)->setBounds (10, row.y, row.width, 20);

    placeRight (SettingIds::securityMode, 20, 20, right, 1);
    placeRight (SettingIds::alwaysAskBeforeQuitting, 20, 20, right, 31);
    placeRight (SettingIds::bpmDetectionRange, h, 18, right, 66);
    placeRight (SettingIds::syncMode, t, 18, right, 96);
    placeRight (Db::writeTagsInFiles, 20, 20, right, 121);
    history->setBounds (10, 155, l, 40);
    placeRight (Db::peakFilesDirectory, l, 18, right, 218);
    placeRight (SettingIds::userSamplesDirectory, l, 18, right, 271);
    placeRight (SettingIds::leadIn, s, 18, right - t + s, 301);
    placeRight (SettingIds::leadOut, s, 18, right, 301);
    placeRight (SettingIds::bendValue, t, 18, right, 331);
    placeRight (SettingIds::audioCacheLimit, t, 18, right, 361);
    placeRight (SettingIds::fxTweakDepth, 20, 20, right, 387);
    placeRight (SettingIds::readTrackGainAtLoad, 20, 20, right, 417);
    placeRight (SettingIds::resetPlayersPitchAtTrackLoad, 20, 20, right, 447);
    placeRight (SettingIds::crossfaderReverse, 20, 20, right, 477);
    curveDisplay->setBounds (right - 60, 513, 60, 30);
    placeRight (SettingIds::crossfaderPreset, t, 18, w - 80, 513);
    placeRight (SettingIds::crossfaderCurve, t, 10, w - 80, 533);
    placeRight (SettingIds::startTimeA, s, 18, right - t + s, 553);
    placeRight (SettingIds::brakeTimeA, s, 18, right, 553);
    placeRight (SettingIds::startTimeB, s, 18, right - t + s, 573);
    placeRight (SettingIds::brakeTimeB, s, 18, right, 573);
}
} // namespace druvo
