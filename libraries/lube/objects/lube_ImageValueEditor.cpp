#include <lube/objects/lube_ImageValueEditor.h>

namespace lube
{
ImageValueEditor::ImageValueEditor() = default;

ImageValueEditor::~ImageValueEditor()
{
    clearValue();
}

bool ImageValueEditor::canEdit (const Value& valueToUse) const
{
    return valueToUse.is<ImageObjectType>();
}

void ImageValueEditor::paint (juce::Graphics& g)
{
    const int d = juce::jmin (getWidth(), getHeight());
    const juce::Rectangle<int> square (0, 0, d, d);
    const auto& current = getValue();
    const auto* object = current.is<ImageObjectType>() ? current.get<ImageObjectType>() : nullptr;
    if (object != nullptr && object->hasImage())
        g.drawImage (object->getImage(), square.toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        paintNoArtwork (g, square, 1);
    paintOverlay (g);
}

void ImageValueEditor::getImageFileExtensions (juce::StringArray& extensions)
{
    extensions.addArray ({ ".gif", ".jpeg", ".jpg", ".png" });
}

bool ImageValueEditor::hasImageFileExtension (const juce::String& path)
{
    const auto name = juce::File::createFileWithoutCheckingPath (path).getFileName();
    const int dot = name.lastIndexOfChar ('.');
    if (dot < 0)
        return false;
    juce::StringArray extensions;
    getImageFileExtensions (extensions);
    return extensions.contains (name.substring (dot), false);
}

bool ImageValueEditor::isInterestedInFiles (const juce::StringArray& files)
{
    for (const auto& f : files)
        if (hasImageFileExtension (f))
            return true;
    return false;
}

void ImageValueEditor::filesDroppedOnZone (const juce::StringArray& files, int, int)
{
    for (const auto& f : files)
        if (hasImageFileExtension (f) && juce::File::isAbsolutePath (f) && juce::File (f).existsAsFile())
            setImageFile (juce::File (f));
}

void ImageValueEditor::setImageFile (const juce::File& file)
{
    if (! hasValue())
        return;
    getValue().set<ImageObjectType> (core::Ref<ImageObject> (new ImageObject (file)));
    repaint();
}
}
