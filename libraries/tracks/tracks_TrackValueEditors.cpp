#include <tracks/tracks_TrackValueEditors.h>

#include <tracks/tracks_SamplePadTypes.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <cmath>

namespace tracks
{
//==============================================================================
GainEditor::GainEditor()
{
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setName ("Track Gain");
    slider.setTooltip (TRANS ("Track Gain"));
    slider.setRange (-12.0, 12.0, 0.1);
    slider.setValue (0.0, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, 0.0);
    slider.setTextValueSuffix (" dB");
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffd3d3d3));
    slider.addListener (this);
}

GainEditor::~GainEditor()
{
    slider.removeListener (this);
    clearValue();
}

bool GainEditor::canEdit (const lube::Value& v) const { return v.is<GainType>(); }

void GainEditor::showGain()
{
    if (! hasValue())
        return;
    const auto gain = getValue().get<GainType>();
    slider.setValue (std::isfinite (gain) ? (double) gain : 0.0, juce::dontSendNotification);
}

void GainEditor::store()
{
    if (hasValue())
        getValue().set<GainType> ((float) slider.getValue());
}

void GainEditor::sliderDragEnded (juce::Slider*)
{
    store();
    // A double-click starts with a click that turns nothing: ending the edit
    // there would take the knob away before the second click.
    if (slider.getValue() != valueAtDragStart)
        notifyEditFinished();
}

void GainEditor::focusLost (FocusChangeType cause)
{
    lube::CustomValueEditor<juce::Component>::focusLost (cause);
    notifyEditFinished();
}

void GainEditor::resized()
{
    // The knob is a square of the editor's height on the left, the number
    // takes the rest. The slider covers the editor wherever the editor sits
    // in its parent (a table cell is rarely at the origin).
    const int boxWidth = juce::jmax (0, getWidth() - getHeight()), boxHeight = juce::jmax (0, getHeight() - 2);
    if (slider.getTextBoxWidth() != boxWidth || slider.getTextBoxHeight() != boxHeight)
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, boxWidth, boxHeight);
    slider.setBounds (getLocalBounds());
}

//==============================================================================
EnumerableListEditor::EnumerableListEditor() : lube::CustomValueEditor<juce::ComboBox> (juce::String())
{
    setEditableText (false);
    juce::ComboBox::addListener (this);
}

EnumerableListEditor::~EnumerableListEditor()
{
    juce::ComboBox::removeListener (this);
    clearValue();
}

juce::StringArray EnumerableListEditor::itemTexts (const lube::Value& v) const
{
    juce::StringArray texts;
    lube::Value item (v);
    const auto n = item.getNumItems().get();
    for (int64_t i = 0; i < n; ++i)
    {
        item.setItemIndex (lube::Index (i));
        texts.add (item.getPresentationText());
    }
    return texts;
}

void EnumerableListEditor::valueAttached()
{
    // Rebuilt without a change message: a message posted now would later
    // write back whatever the box then shows.
    clear (juce::dontSendNotification);
    int id = 1;
    for (const auto& text : itemTexts (getValue()))
        addItem (text.isNotEmpty() ? text : juce::String (" "), id++);
    selectItem();
}

void EnumerableListEditor::selectItem()
{
    if (! hasValue())
        return;
    const int index = itemToShow (getValue());
    if (juce::isPositiveAndBelow (index, getNumItems()))
        setSelectedItemIndex (index, juce::dontSendNotification);
    else
        setSelectedId (0, juce::dontSendNotification);
}

void EnumerableListEditor::comboBoxChanged (juce::ComboBox*)
{
    const int index = getSelectedItemIndex();
    if (! hasValue() || index < 0 || index == itemToShow (getValue()))
        return;
    getValue().setItemIndex (lube::Index ((int64_t) index));
}

bool FileFormatTypeEditor::canEdit (const lube::Value& v) const { return v.is<FileFormatType>(); }
bool MediaTypeEditor::canEdit (const lube::Value& v) const { return v.is<MediaTypeType>(); }

juce::StringArray VideoOptionEditor::itemTexts (const lube::Value& v) const
{
    if (auto* options = dynamic_cast<const OptionStringType*> (&v.getType()))
        return options->getStoredOptions();
    return {};
}

int VideoOptionEditor::itemToShow (const lube::Value& v) const
{
    if (v.serialize().isEmpty())
        return -1;
    return (int) v.getItemIndex().get();
}

bool ResolutionEditor::canEdit (const lube::Value& v) const { return v.is<ResolutionType>(); }
juce::StringArray ResolutionEditor::itemTexts (const lube::Value&) const { return ResolutionType::getLabels(); }
bool ColorBitDepthEditor::canEdit (const lube::Value& v) const { return v.is<ColorBitDepthType>(); }
bool AspectRatioEditor::canEdit (const lube::Value& v) const { return v.is<AspectRatioType>(); }

//==============================================================================
FixedListEditor::FixedListEditor() : lube::CustomValueEditor<juce::ComboBox> (juce::String())
{
    setEditableText (false);
    juce::ComboBox::addListener (this);
}

FixedListEditor::~FixedListEditor()
{
    juce::ComboBox::removeListener (this);
    clearValue();
}

void FixedListEditor::selectCode()
{
    if (hasValue())
        setSelectedId (codeOf (getValue()) + 1, juce::dontSendNotification);
}

void FixedListEditor::comboBoxChanged (juce::ComboBox*)
{
    if (! hasValue() || getSelectedId() == 0)
        return;
    storeCode (getValue(), getSelectedId() - 1);
    notifyEditFinished();
}

//==============================================================================
WarpModeEditor::WarpModeEditor()
{
    // "Master Tempo" comes first although it is stored as 1.
    addItem (TRANS ("Master Tempo"), WarpModeType::masterTempo + 1);
    addItem (TRANS ("Speed"), WarpModeType::speed + 1);
    addItem (TRANS ("None (disabled)"), WarpModeType::disabled + 1);
}

bool WarpModeEditor::canEdit (const lube::Value& v) const { return v.is<WarpModeType>(); }
int WarpModeEditor::codeOf (const lube::Value& v) const { return v.get<WarpModeType>(); }
void WarpModeEditor::storeCode (lube::Value& v, int code) const { v.set<WarpModeType> (code); }

RollingFrequencyEditor::RollingFrequencyEditor()
{
    int id = 1;
    for (const char* text : { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "Full" })
        addItem (text, id++);
}

bool RollingFrequencyEditor::canEdit (const lube::Value& v) const { return v.is<RollingFrequencyType>(); }
int RollingFrequencyEditor::codeOf (const lube::Value& v) const { return v.get<RollingFrequencyType>(); }
void RollingFrequencyEditor::storeCode (lube::Value& v, int code) const { v.set<RollingFrequencyType> (code); }

PlaybackModeEditor::PlaybackModeEditor()
{
    int id = 1;
    for (const char* text : { "Loop", "1-Shot", "Hold" })
        addItem (text, id++);
}

bool PlaybackModeEditor::canEdit (const lube::Value& v) const { return v.is<PlaybackModeType>(); }
int PlaybackModeEditor::codeOf (const lube::Value& v) const { return v.get<PlaybackModeType>(); }
void PlaybackModeEditor::storeCode (lube::Value& v, int code) const { v.set<PlaybackModeType> (code); }

SamplePadIndexEditor::SamplePadIndexEditor()
{
    addItem (TRANS ("No Index"), 1);
    addSeparator();
    for (int pad = 1; pad <= SamplePadIndexType::numPads; ++pad)
        addItem (juce::String (pad), pad + 1);
}

bool SamplePadIndexEditor::canEdit (const lube::Value& v) const { return v.is<SamplePadIndexType>(); }
int SamplePadIndexEditor::codeOf (const lube::Value& v) const { return v.get<SamplePadIndexType>(); }
void SamplePadIndexEditor::storeCode (lube::Value& v, int code) const { v.set<SamplePadIndexType> (code); }

void SamplePadIndexEditor::valueAttached()
{
    // A sample without a pad shows an empty box until one is picked, and so
    // does a pad the bank cannot have.
    const int pad = getValue().get<SamplePadIndexType>();
    const bool onAPad = pad >= 1 && pad <= SamplePadIndexType::numPads;
    setText (onAPad ? juce::String (pad) : juce::String(), juce::dontSendNotification);
}

//==============================================================================
OfferedTextEditor::OfferedTextEditor (const juce::StringArray& offered) : lube::CustomValueEditor<juce::ComboBox> (juce::String())
{
    setEditableText (true);
    for (const auto& text : offered)
        addItem (text, getNumItems() + 1);
    juce::ComboBox::addListener (this);
}

OfferedTextEditor::~OfferedTextEditor()
{
    juce::ComboBox::removeListener (this);
    clearValue();
}

void OfferedTextEditor::showText()
{
    if (hasValue())
        setText (getValue().serialize(), juce::dontSendNotification);
}

void OfferedTextEditor::comboBoxChanged (juce::ComboBox*)
{
    if (! hasValue())
        return;
    storeText (getValue(), getText());
    if (endsOnChange())
        notifyEditFinished();
}

//==============================================================================
GenreEditor::GenreEditor() : OfferedTextEditor (getOfferedGenres()) {}

bool GenreEditor::canEdit (const lube::Value& v) const { return v.is<GenreType>(); }
void GenreEditor::storeText (lube::Value& v, const juce::String& text) const { v.set<GenreType> (text); }

void GenreEditor::focusLost (FocusChangeType cause)
{
    OfferedTextEditor::focusLost (cause);
    notifyEditFinished();
}

const juce::StringArray& GenreEditor::getOfferedGenres()
{
    static const juce::StringArray genres {
        "A Cappella", "Acid", "Acid Jazz", "Acid Punk", "Acoustic", "Alternative", "Alternative Rock", "Ambient", "Anime",
        "Avantgarde", "Ballad", "Bass", "Beat", "Bebob", "Big Band", "Black Metal", "Bluegrass", "Blues", "Booty Bass",
        "BritPop", "Cabaret", "Celtic", "Chamber Music", "Chanson", "Chorus", "Christian Gangsta Rap", "Christian Rap",
        "Christian Rock", "Classic Rock", "Classical", "Club", "Club-House", "Comedy", "Contemporary Christian", "Country",
        "Crossover", "Cult", "Dance", "Dance Hall", "Darkwave", "Death Metal", "Disco", "Dream", "Drum & Bass", "Drum Solo",
        "Duet", "Easy Listening", "Electronic", "Ethnic", "Euro-House", "Euro-Techno", "Eurodance", "Fast Fusion", "Folk",
        "Folk/Rock", "Folklore", "Freestyle", "Funk", "Fusion", "Game", "Gangsta", "Goa", "Gospel", "Gothic", "Gothic Rock",
        "Grunge", "Hard Rock", "Hardcore", "Heavy Metal", "Hip-Hop", "House", "Humour", "Indie", "Industrial",
        "Instrumental", "Instrumental Pop", "Instrumental Rock", "Jazz", "Jazz+Funk", "Jpop", "Jungle", "Latin", "Lo-Fi",
        "Meditative", "Merengue", "Metal", "Musical", "National Folk", "Native American", "Negerpunk", "New Age",
        "New Wave", "Noise", "Oldies", "Opera", "Other", "Polka", "Polsk Punk", "Pop", "Pop-Folk", "Pop/Funk",
        "Porn Groove", "Power Ballad", "Pranks", "Primus", "Progressive Rock", "Psychedelic", "Psychedelic Rock", "Punk",
        "Punk Rock", "R&B", "Rap", "Rave", "Reggae", "Retro", "Revival", "Rhythmic Soul", "Rock", "Rock & Roll", "Salsa",
        "Samba", "Satire", "Showtunes", "Ska", "Slow Jam", "Slow Rock", "Sonata", "Soul", "Sound Clip", "Soundtrack",
        "Southern Rock", "Space", "Speech", "Swing", "Symphonic Rock", "Symphony", "Synthpop", "Tango", "Techno",
        "Techno-Industrial", "Terror", "Thrash Metal", "Top 40", "Trailer", "Trance", "Tribal", "Trip-Hop", "Vocal",
    };
    return genres;
}

//==============================================================================
KeyEditor::KeyEditor() : OfferedTextEditor (getOfferedKeys()) {}

bool KeyEditor::canEdit (const lube::Value& v) const { return v.is<KeyType>(); }
void KeyEditor::storeText (lube::Value& v, const juce::String& text) const { v.set<KeyType> (text); }

const juce::StringArray& KeyEditor::getOfferedKeys()
{
    static const juce::StringArray keys = []
    {
        const juce::StringArray notes { "Ab", "A", "A#", "Bb", "B", "C", "C#", "Db", "D", "D#", "Eb", "E", "F", "F#", "Gb", "G", "G#" };
        juce::StringArray all { "off" };
        all.addArray (notes);
        for (const auto& note : notes)
            all.add (note + "m");
        return all;
    }();
    return keys;
}

//==============================================================================
namespace
{
template <class E>
bool isEditorOf (const lube::ValueEditor* editor)
{
    return dynamic_cast<const E*> (editor) != nullptr;
}
} // namespace

std::unique_ptr<lube::ValueEditor> GainType::createEditor (const Data&) const { return std::make_unique<GainEditor>(); }
bool GainType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<GainEditor> (e); }
std::unique_ptr<lube::ValueEditor> FileFormatType::createEditor (const Data&) const { return std::make_unique<FileFormatTypeEditor>(); }
bool FileFormatType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<FileFormatTypeEditor> (e); }
std::unique_ptr<lube::ValueEditor> MediaTypeType::createEditor (const Data&) const { return std::make_unique<MediaTypeEditor>(); }
bool MediaTypeType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<MediaTypeEditor> (e); }
std::unique_ptr<lube::ValueEditor> ResolutionType::createEditor (const Data&) const { return std::make_unique<ResolutionEditor>(); }
bool ResolutionType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<ResolutionEditor> (e); }
std::unique_ptr<lube::ValueEditor> ColorBitDepthType::createEditor (const Data&) const { return std::make_unique<ColorBitDepthEditor>(); }
bool ColorBitDepthType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<ColorBitDepthEditor> (e); }
std::unique_ptr<lube::ValueEditor> AspectRatioType::createEditor (const Data&) const { return std::make_unique<AspectRatioEditor>(); }
bool AspectRatioType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<AspectRatioEditor> (e); }
std::unique_ptr<lube::ValueEditor> WarpModeType::createEditor (const Data&) const { return std::make_unique<WarpModeEditor>(); }
bool WarpModeType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<WarpModeEditor> (e); }
std::unique_ptr<lube::ValueEditor> SamplePadIndexType::createEditor (const Data&) const { return std::make_unique<SamplePadIndexEditor>(); }
bool SamplePadIndexType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<SamplePadIndexEditor> (e); }
std::unique_ptr<lube::ValueEditor> RollingFrequencyType::createEditor (const Data&) const { return std::make_unique<RollingFrequencyEditor>(); }
bool RollingFrequencyType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<RollingFrequencyEditor> (e); }
std::unique_ptr<lube::ValueEditor> PlaybackModeType::createEditor (const Data&) const { return std::make_unique<PlaybackModeEditor>(); }
bool PlaybackModeType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<PlaybackModeEditor> (e); }
std::unique_ptr<lube::ValueEditor> GenreType::createEditor (const Data&) const { return std::make_unique<GenreEditor>(); }
bool GenreType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<GenreEditor> (e); }
std::unique_ptr<lube::ValueEditor> KeyType::createEditor (const Data&) const { return std::make_unique<KeyEditor>(); }
bool KeyType::isOwnEditor (const Data&, const lube::ValueEditor* e) const { return isEditorOf<KeyEditor> (e); }
}
