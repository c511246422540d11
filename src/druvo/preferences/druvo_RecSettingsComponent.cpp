#include <druvo/preferences/druvo_RecSettingsComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/settings/druvo_PageEditors.h>

#include <rec/rec_FileNaming.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace druvo
{
namespace
{
/** The input buttons by bit of "recInput": name and text. */
constexpr const char* recInputs[RecSettingsComponent::numInputs][2] = {
    { "Channel A", "A" }, { "Channel B", "B" }, { "Master Mix", "Mix" },
    { "Channel C", "C" }, { "Channel D", "D" }, { "Aux Input", "Aux" },
};

/** The labels, in the order they are added: key and English text ("" for the example). */
constexpr const char* recLabels[][2] = {
    { "recBasePath", "Recording directory" }, { "recAudioFormat", "Audio format" },
    { "recQuality", "Quality" },              { "recNamingPattern", "Naming pattern" },
    { "recExampleFromPattern", "" },          { "recInput", "Record Input" },
    { "recAutoStart", "Automatically start recording" },
};
} // namespace

RecSettingsComponent::RecSettingsComponent (settings::SettingsManager& m, RecorderStatus* r)
    : manager (m),
      recorder (r),
      folderEditor (juce::translate ("Browse"), true, "Choose a new directory for recordings", {})
{
    rows.addEditor (SettingIds::recBasePath, folderEditor);
    settings::ListPropertyEditor formats ({ "WAV", "AIFF", "OGG", "FLAC" });
    rows.addEditor (SettingIds::recAudioFormat, formats);
    settings::IntPropertyEditor quality (1, 4, 3, 1.0);
    rows.addEditor (SettingIds::recQuality, quality);
    settings::StringPropertyEditor pattern;
    rows.addEditor (SettingIds::recNamingPattern, pattern);
    settings::BoolPropertyEditor toggle ({}, false, false);
    rows.addEditor (SettingIds::recAutoStart, toggle);

    const auto mask = manager.getValue (SettingIds::recInput).getInt();
    for (int i = 0; i < numInputs; ++i)
    {
        auto& button = inputs[(size_t) i];
        button = std::make_unique<DruvoButton> (recInputs[i][1], 2);
        button->setName (recInputs[i][0]);
        button->addListener (this);
        button->setOn ((mask & (1 << i)) != 0);
        addAndMakeVisible (*button);
    }

    if (auto* field = dynamic_cast<settings::TextEditorContainer*> (getEditor (SettingIds::recNamingPattern)))
        tooltip = std::make_unique<settings::PatternEditorTooltip> (juce::String(), *field);
    for (const auto& label : recLabels)
        rows.addLabel (label[0]);
    rows.label ("recExampleFromPattern")->setFont (juce::Font (14.0f, juce::Font::plain));

    getExampleFileName();
    updateTexts();
    manager.addListener (this);
    manager.sendAllSettings (*this);
    if (recorder != nullptr)
        recorder->addRecorderListener (this);
}

RecSettingsComponent::~RecSettingsComponent()
{
    for (auto& button : inputs)
        button->removeListener (this);
    manager.removeListener (this);
    if (recorder != nullptr)
        recorder->removeRecorderListener (this);
    tooltip.reset();
}

juce::String RecSettingsComponent::getNamingHelp()
{
    static const char* const tokens[][3] = {
        { "%{year}", "year like 2008", "%Y" },       { "%{shortyear}", "year like 08", "%y" },
        { "%{monthnum}", "month number", "%M" },     { "%{month}", "month name", "%m" },
        { "%{daynum}", "day number", "%D" },         { "%{day}", "day name", "%d" },
        { "%{hour24}", "hour in 24h format", "%H" }, { "%{hour}", "hour in 12h format", "%h" },
        { "%{minute}", "minutes", "%i" },            { "%{second}", "seconds", "%s" },
    };
    auto help = juce::translate ("Naming pattern uses current time and date") + juce::translate (":") + "\n\n";
    for (const auto& token : tokens)
        help << ("\"" + juce::String (token[0]) + "\"").paddedRight (' ', 16) << ": " << juce::translate (token[1]) << " ("
             << juce::translate ("or") << " \"" << token[2] << "\")\n";
    return help;
}

juce::String RecSettingsComponent::extensionForFormat (int format)
{
    std::unique_ptr<juce::AudioFormat> kind;
    switch (format)
    {
        case 1: kind = std::make_unique<juce::AiffAudioFormat>(); break;
        case 2: kind = std::make_unique<juce::OggVorbisAudioFormat>(); break;
        case 3: kind = std::make_unique<juce::FlacAudioFormat>(); break;
        default: kind = std::make_unique<juce::WavAudioFormat>(); break;
    }
    return kind->getFileExtensions()[0];
}

const juce::String& RecSettingsComponent::getExampleFileName()
{
    if (! exampleOutOfDate)
        return exampleFileName;
    juce::String suffix (" Player A");
    for (const auto& button : inputs)
        if (button != nullptr && button->getToggleState())
        {
            suffix = " " + button->getName();
            break;
        }
    rec::FileNaming naming;
    naming.setFolder (manager.getValue (SettingIds::recBasePath).toString());
    naming.setPattern (manager.getValue (SettingIds::recNamingPattern).toString());
    naming.setSuffix (suffix);
    naming.setExtension (extensionForFormat (manager.getValue (SettingIds::recAudioFormat).getInt()));
    // The name alone: what follows the platform's last path separator.
    exampleFileName = naming.makeFileName (juce::Time::getCurrentTime()).getFullPathName()
                          .fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
    exampleOutOfDate = false;
    return exampleFileName;
}

void RecSettingsComponent::showExample (const juce::String& separator)
{
    rows.label ("recExampleFromPattern")->setText (juce::translate ("Example filename") + separator + "\"" + getExampleFileName() + "\"",
                                              juce::dontSendNotification);
}

void RecSettingsComponent::showInputs()
{
    const auto mask = manager.getValue (SettingIds::recInput).getInt();
    for (int i = 0; i < numInputs; ++i)
        inputs[(size_t) i]->setOn ((mask & (1 << i)) != 0);
}

void RecSettingsComponent::settingChanged (settings::SettingsManager&, int32_t id)
{
    if (id == SettingIds::recAudioFormat)
    {
        const bool ogg = manager.getValue (id).getInt() == 2;
        rows.label ("recQuality")->setVisible (ogg);
        getEditor (SettingIds::recQuality)->setVisible (ogg);
        exampleOutOfDate = true;
    }
    else if (id == SettingIds::recNamingPattern)
    {
        exampleOutOfDate = true;
    }
    else if (id == SettingIds::recInput)
    {
        showInputs();
        exampleOutOfDate = true;
    }
    if (exampleOutOfDate)
        showExample (": ");
}

void RecSettingsComponent::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numInputs; ++i)
    {
        if (inputs[(size_t) i].get() != button)
            continue;
        const auto mask = (uint32_t) manager.getValue (SettingIds::recInput).getInt();
        const auto bit = 1u << i;
        const auto next = (mask & bit) != 0 ? mask & ~bit : mask | bit;
        if (next != 0)
            manager.setValue (SettingIds::recInput, settings::PropertyValue ((int32_t) next));
        // The buttons show the setting, whatever the click did to them.
        showInputs();
        exampleOutOfDate = true;
        showExample (": ");
        return;
    }
}

void RecSettingsComponent::recorderStateChanged (RecorderState state)
{
    repaint();
    updateForRecordingState (state.recording || (recorder != nullptr && recorder->isRecording()));
}

void RecSettingsComponent::updateForRecordingState (bool isRecording)
{
    recording = isRecording;
    rows.setAllEnabled (! recording);
    for (auto& button : inputs)
        button->setEnabled (! recording);
}

void RecSettingsComponent::updateTexts()
{
    folderEditor.browseButtonText = juce::translate ("Browse");
    rows.addEditor (SettingIds::recBasePath, folderEditor);
    const auto colon = juce::translate (":");
    for (const auto& label : recLabels)
        if (juce::String (label[1]).isNotEmpty())
            rows.label (label[0])->setText (juce::translate (label[1]) + colon, juce::dontSendNotification);
    showExample (" : ");
    if (tooltip != nullptr)
        tooltip->setTooltipText (getNamingHelp());
    resized();
    repaint();
}

void RecSettingsComponent::resized()
{
    const int w = getWidth();
    const int h = (w - 20) / 2;
    const int right = w - 10;
    const auto place = [] (juce::Component* c, int x, int y, int width, int height)
    {
        if (c != nullptr)
            c->setBounds (x, y, width, height);
    };
    place (getLabel ("recAutoStart"), 10, 25, h + h / 2, 20);
    place (getEditor (SettingIds::recAutoStart), right - 20, 21, 20, 20);
    place (getLabel ("recBasePath"), 10, 63, h, 20);
    place (getEditor (SettingIds::recBasePath), right - h, 63, h, 18);
    place (getLabel ("recNamingPattern"), 10, 101, h, 20);
    place (getEditor (SettingIds::recNamingPattern), right - h, 101, h, 18);
    place (getLabel ("recExampleFromPattern"), w - 5 - (w - 20), 119, w - 20, 40);
    place (getLabel ("recAudioFormat"), 10, 184, h, 20);
    place (getEditor (SettingIds::recAudioFormat), right - h, 180, h, 20);
    place (getLabel ("recQuality"), 10, 222, h, 20);
    place (getEditor (SettingIds::recQuality), right - h, 222, h, 18);
    place (getLabel ("recInput"), 10, 260, h, 20);
    const int b = (h - 5 * 6 + 5) / 6;
    for (int i = 0; i < numInputs; ++i)
        place (inputs[(size_t) i].get(), h + i * (b + 5), 260, b, 18);
    updateForRecordingState (recorder != nullptr && recorder->isRecording());
}
} // namespace druvo
