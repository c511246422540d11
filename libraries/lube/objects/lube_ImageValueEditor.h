#pragma once

// Edits a value holding an image object: shows the image (or "No Artwork")
// and takes image files dropped onto it.

#include <lube/objects/lube_ImageObject.h>
#include <lube/objects/lube_ValueEditor.h>

#include <skarn/skarn_DropZone.h>

namespace lube
{
class ImageValueEditor : public CustomValueEditor<juce::Component>,
                         public skarn::DropZone
{
public:
    ImageValueEditor();
    ~ImageValueEditor() override;

    /** Only values of the image-object type. */
    bool canEdit (const Value& value) const override;
    void valueAttached() override { repaint(); }
    void valueChanged (Value*) override { repaint(); }

    void paint (juce::Graphics& g) override;

    /** ".gif", ".jpeg", ".jpg", ".png". */
    static void getImageFileExtensions (juce::StringArray& extensions);
    /** Whether the file name's extension (from its last ".", case counts)
        is one of them. */
    static bool hasImageFileExtension (const juce::String& path);

    bool isInterestedInFiles (const juce::StringArray& files) override;
    void filesDroppedOnZone (const juce::StringArray& files, int x, int y) override;

    /** Stores a new image object read from the file into the edited value. */
    virtual void setImageFile (const juce::File& file);
};
}
