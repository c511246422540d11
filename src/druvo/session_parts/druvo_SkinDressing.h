#pragma once

// What the built-in skins share to dress their widgets: the built-in pictures
// by name, the deck and channel colours, the button picture families and the
// look-and-feel each widget gets for itself.

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <skarn/skarn_ImageMap.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo::skin
{
inline const juce::Colour deckColourA { 0xFFF0C830 };
inline const juce::Colour deckColourB { 0xFFF04630 };
inline const juce::Colour masterOrange { 0xFFF08730 };
inline const juce::Colour lightGrey { 0xFFCCCCCC };
inline const juce::Colour slate { 0xFF32363B };

/** The framework's colour ids the skins set. */
enum FrameworkColourIds
{
    popupTextColourId = 0x1000600,
    popupHighlightedTextColourId = 0x1000800,
    sliderTextColourId = 0x1001400,
    tooltipTextColourId = 0x1001c00
};

inline juce::Colour deckColour (bool isA) { return isA ? deckColourA : deckColourB; }
/** Channels A and C take deck A's colour, B and D deck B's. */
inline juce::Colour channelColour (int channel) { return channel == 1 || channel == 3 ? deckColourB : deckColourA; }
/** The picture tint of a deck: "yellow" or "red". */
inline const char* tint (bool isA) { return isA ? "yellow" : "red"; }
inline const char* channelTint (int channel) { return channel == 1 || channel == 3 ? "red" : "yellow"; }
/** "A" to "D" for the channels 0 to 3, else empty. */
juce::String channelLetter (int channel);

/** A built-in picture by its name without ".png" (decoded once, shared). */
juce::Image picture (const juce::String& name);
/** A private pixel copy of a built-in picture. */
juce::Image pictureCopy (const juce::String& name);

/** One background picture family of a button size ("large", "square",
    "bend", "edge", "loop", "seek", "locator"), in one tint. */
struct Family
{
    juce::String name, tintName;

    juce::Image plate() const { return picture ("fam_" + name + "_plate"); }
    juce::Image outline() const { return part ("outline"); }
    juce::Image outlinePressed() const { return part ("outline_down"); }
    juce::Image fill() const { return part ("fill"); }
    juce::Image fillPressed() const { return part ("fill_down"); }
    juce::Image fillEdge() const { return part ("fill_edge"); }

private:
    juce::Image part (const char* what) const { return picture ("fam_" + name + "_" + tintName + "_" + what); }
};

/** Key 0 plate, 10 outline, 15 outline pressed, 1 fill, 11 fill with a
    white edge, 16 fill pressed. */
void setStandardBackground (DruvoButton& button, const Family& family);
/** Keys 21, 31, 36 the light icon, 22, 32, 37 the dark one. */
void setStandardIcon (DruvoButton& button, const juce::String& icon);
juce::Image lightIcon (const juce::String& icon);
juce::Image darkIcon (const juce::String& icon);

/** A new look-and-feel deleted at shut-down, attached to the component
    (which does not own it). */
DruvoLookAndFeelDeletedAtShutdown& ownLook (juce::Component& component);

/** The frames of a top-to-bottom film strip from the first slot on. */
skarn::ImageMap cutStrip (const juce::Image& strip, int frameWidth, int frameHeight, int firstSlot);

/** The angle range a film-strip knob of the look-and-feel turns through:
    2 pi n / (n + 1), n the highest frame index present (up to 64). */
double knobTurn (const DruvoLookAndFeel& look);
}
