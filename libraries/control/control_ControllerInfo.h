#pragma once

// The description of one controller: seven text properties and a 64 by 64 icon.

#include <juce_graphics/juce_graphics.h>

namespace control
{
class ControllerInfo
{
public:
    enum Property { model = 0, manufacturer, version, publisher, pcDevice, macDevice, hiRes, numProperties };

    /** Seven empty properties and no icon. */
    ControllerInfo() = default;
    /** A copy of other, or the empty form when other is null. */
    explicit ControllerInfo (const ControllerInfo* other);
    virtual ~ControllerInfo() = default;

    /** "Model", "Manufacturer", "Version", "Publisher", "PCDevice", "MacDevice",
        "HiRes": the key of the index, also its attribute in a document; empty
        for any other index. */
    static juce::String getPropertyName (int index);
    /** 4 (the basic properties) or all 7. */
    static int getNumProperties (bool basicOnly) noexcept { return basicOnly ? 4 : (int) numProperties; }

    juce::String getProperty (int index) const;
    void setProperty (int index, const juce::String& text);

    juce::Image getIcon() const { return icon; }
    /** Keeps a 64 by 64 form of the image (see normaliseIcon); a null image
        changes nothing. */
    void setIcon (const juce::Image& image);

    /** Empty properties take their defaults ("Model", "Manufacturer", "0.0",
        "Publisher", "off" for HiRes; the device names stay empty); without an
        icon, the default controller icon is taken. */
    void fillDefaults();

    /** The 64 by 64 form of an image: kept when it is 64 by 64, centred when
        smaller, its central square scaled down when both sides are larger,
        its central 64 columns or rows when one side is larger. */
    static juce::Image normaliseIcon (const juce::Image& image);

    /** The encoded image the default icon is decoded from; the data must stay
        valid for the program's life. Message thread, before any use. */
    static void setDefaultIconData (const void* data, int size);
    /** The decoded default icon (null when none was installed or it does not decode). */
    static juce::Image getDefaultIcon();
    /** The PNG picture held by the bytes, or a null image when they are not a
        readable PNG of at most 4096 by 4096 pixels. A document's icon comes
        from outside, and the framework's loader is not safe on a damaged one. */
    static juce::Image readPngIcon (const void* data, size_t size);

private:
    juce::String properties[numProperties];
    juce::Image icon;

    JUCE_LEAK_DETECTOR (ControllerInfo)
};
} // namespace control
