#pragma once

// A store of images by integer slot: the look-and-feel's picture slots and a
// slider's own pictures.

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace skarn
{
class ImageMap
{
public:
    /** Stores or replaces the image of a slot (a null image is stored too). */
    void set (int slot, const juce::Image& image) { images[slot] = image; }

    /** The stored image, or a null image. */
    juce::Image get (int slot) const
    {
        auto it = images.find (slot);
        return it != images.end() ? it->second : juce::Image();
    }

    /** Whether a non-null image is stored. */
    bool contains (int slot) const
    {
        auto it = images.find (slot);
        return it != images.end() && it->second.isValid();
    }

    /** Whether nothing or a null image is stored. */
    bool isEmptyAt (int slot) const { return ! contains (slot); }

    /** The stored image itself, for a slot checked with contains(). */
    const juce::Image& getReference (int slot) const { return images.at (slot); }

    void remove (int slot) { images.erase (slot); }
    void clear() { images.clear(); }
    bool isEmpty() const noexcept { return images.empty(); }
    int size() const noexcept { return (int) images.size(); }

    /** The highest slot in [first, last] holding a non-null image, or first - 1. */
    int highestFilledSlot (int first, int last) const
    {
        for (auto it = images.upper_bound (last); it != images.begin();)
        {
            --it;
            if (it->first < first)
                break;
            if (it->second.isValid())
                return it->first;
        }
        return first - 1;
    }

private:
    std::map<int, juce::Image> images;
};
}
