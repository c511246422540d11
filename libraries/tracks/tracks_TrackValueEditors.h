#pragma once

// The editors that the sample-pad types and the genre and key types make for
// a table cell: a knob for the gain, combo boxes over a list fixed at
// construction (warp mode, pad index, rolling frequency, playback mode), over
// the items of an enumerable type (file format, media kind) or over a video
// type's options (resolution, colour depth, aspect ratio), and combo boxes
// whose text is typed freely with a list of usual texts offered (genre, key).
// Each takes values of its own type only and writes through that type.
// Message thread.

#include <lube/objects/lube_ValueEditor.h>

namespace tracks
{
/** "Track Gain": a knob from -12 to +12 dB by 0.1 with its number on the
    right; a double-click returns to 0. Each turn stores the gain; the end of
    a drag that turned it and the focus leaving end the edit (a click that
    turns nothing leaves the knob there for a double-click). A gain that is no number shows
    0 and stays as it is until the knob is turned. */
class GainEditor : public lube::CustomValueEditor<juce::Component>, private juce::Slider::Listener
{
public:
    GainEditor();
    ~GainEditor() override;

    bool canEdit (const lube::Value& v) const override;
    void valueAttached() override { showGain(); }
    void valueChanged (lube::Value*) override { showGain(); }
    void valueDetached() override { slider.setValue (0.0, juce::dontSendNotification); }
    void resized() override;
    void focusLost (FocusChangeType cause) override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    void showGain();
    void store();
    void sliderValueChanged (juce::Slider*) override { store(); }
    void sliderDragStarted (juce::Slider*) override { valueAtDragStart = slider.getValue(); }
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider slider;
    double valueAtDragStart = 0.0;
};

/** The items of an enumerable type, rebuilt at each attach without a change
    message; only the user's choice writes, as the item index. */
class EnumerableListEditor : public lube::CustomValueEditor<juce::ComboBox>, private juce::ComboBox::Listener
{
public:
    ~EnumerableListEditor() override;

    void valueAttached() override;
    void valueChanged (lube::Value*) override { selectItem(); }

protected:
    EnumerableListEditor();
    /** The item texts of the value's type, in item order. */
    virtual juce::StringArray itemTexts (const lube::Value& v) const;
    /** The item index to show for the value; -1 shows none. */
    virtual int itemToShow (const lube::Value& v) const { return (int) v.getItemIndex().get(); }

private:
    void selectItem();
    void comboBoxChanged (juce::ComboBox*) override;
};

/** The twenty file formats in code order. */
class FileFormatTypeEditor : public EnumerableListEditor
{
public:
    bool canEdit (const lube::Value& v) const override;
};

/** "Music", "Video", "Unknown". */
class MediaTypeEditor : public EnumerableListEditor
{
public:
    bool canEdit (const lube::Value& v) const override;
};

/** A video type's options: an empty value shows none and stays empty until
    one is picked; a text that is no option shows the first, unchanged. */
class VideoOptionEditor : public EnumerableListEditor
{
protected:
    juce::StringArray itemTexts (const lube::Value& v) const override;
    int itemToShow (const lube::Value& v) const override;
};

/** "FullHD 1080p" ... "LDTV 240p", stored as "1920x1080" ... */
class ResolutionEditor : public VideoOptionEditor
{
public:
    bool canEdit (const lube::Value& v) const override;

protected:
    juce::StringArray itemTexts (const lube::Value&) const override;
};

/** "8 bits" ... "24 bits". */
class ColorBitDepthEditor : public VideoOptionEditor
{
public:
    bool canEdit (const lube::Value& v) const override;
};

/** "3:2" ... "16:9". */
class AspectRatioEditor : public VideoOptionEditor
{
public:
    bool canEdit (const lube::Value& v) const override;
};

/** A list whose item ids are the stored codes plus one; a choice stores its
    code and ends the edit. A code outside the list shows the empty text. */
class FixedListEditor : public lube::CustomValueEditor<juce::ComboBox>, private juce::ComboBox::Listener
{
public:
    ~FixedListEditor() override;

    void valueAttached() override { selectCode(); }
    void valueChanged (lube::Value*) override { selectCode(); }
    void valueDetached() override { setText ({}, juce::dontSendNotification); }

protected:
    FixedListEditor();
    /** The value's code, and the code stored through the type's setter. */
    virtual int codeOf (const lube::Value& value) const = 0;
    virtual void storeCode (lube::Value& value, int code) const = 0;
    void selectCode();

private:
    void comboBoxChanged (juce::ComboBox*) override;
};

/** "Master Tempo", "Speed", "None (disabled)", in that order (ids 2, 1, 3). */
class WarpModeEditor : public FixedListEditor
{
public:
    WarpModeEditor();
    bool canEdit (const lube::Value& v) const override;

protected:
    int codeOf (const lube::Value& v) const override;
    void storeCode (lube::Value& v, int code) const override;
};

/** "1/32" ... "32", "Full". */
class RollingFrequencyEditor : public FixedListEditor
{
public:
    RollingFrequencyEditor();
    bool canEdit (const lube::Value& v) const override;

protected:
    int codeOf (const lube::Value& v) const override;
    void storeCode (lube::Value& v, int code) const override;
};

/** "Loop", "1-Shot", "Hold". */
class PlaybackModeEditor : public FixedListEditor
{
public:
    PlaybackModeEditor();
    bool canEdit (const lube::Value& v) const override;

protected:
    int codeOf (const lube::Value& v) const override;
    void storeCode (lube::Value& v, int code) const override;
};

/** "No Index", a separator, the pads 1 to 8; no pad shows empty when attached. */
class SamplePadIndexEditor : public FixedListEditor
{
public:
    SamplePadIndexEditor();
    bool canEdit (const lube::Value& v) const override;
    void valueAttached() override;

protected:
    int codeOf (const lube::Value& v) const override;
    void storeCode (lube::Value& v, int code) const override;
};

/** A text typed freely, with usual texts offered in the list; what is typed
    or picked is stored through the type's setter. */
class OfferedTextEditor : public lube::CustomValueEditor<juce::ComboBox>, private juce::ComboBox::Listener
{
public:
    ~OfferedTextEditor() override;

    void valueAttached() override { showText(); }
    void valueChanged (lube::Value*) override { showText(); }
    void valueDetached() override { setText ({}, juce::dontSendNotification); }

protected:
    explicit OfferedTextEditor (const juce::StringArray& offered);
    virtual void storeText (lube::Value& value, const juce::String& text) const = 0;
    /** Whether storing a text ends the edit. */
    virtual bool endsOnChange() const { return false; }

private:
    void showText();
    void comboBoxChanged (juce::ComboBox*) override;
};

/** The 148 genre names offered; each change ends the edit, as does leaving it. */
class GenreEditor : public OfferedTextEditor
{
public:
    GenreEditor();
    bool canEdit (const lube::Value& v) const override;
    /** Opens the text for typing. */
    void beginEditing() override { showEditor(); }
    void focusLost (FocusChangeType cause) override;

    static const juce::StringArray& getOfferedGenres();

protected:
    void storeText (lube::Value& v, const juce::String& text) const override;
    bool endsOnChange() const override { return true; }
};

/** "off", the seventeen note names and the same in minor. */
class KeyEditor : public OfferedTextEditor
{
public:
    KeyEditor();
    bool canEdit (const lube::Value& v) const override;

    static const juce::StringArray& getOfferedKeys();

protected:
    void storeText (lube::Value& v, const juce::String& text) const override;
};
}
