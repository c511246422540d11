#include <tracks/tracks_Artwork.h>
#include <lube/objects/lube_ImageLoading.h>
#include <tracks/tracks_TrackFileInfo.h>

#include <functional>
#include <mutex>

namespace tracks
{
ArtworkObject::ArtworkObject (const juce::Image& imageToUse) : lube::ImageObject (imageToUse) {}

ArtworkObject::ArtworkObject (const juce::MemoryBlock& encoded)
    : lube::ImageObject (juce::String(), encoded.getData(), encoded.getSize())
{
}

ArtworkObject::ArtworkObject (const ArtworkObject& other)
    : lube::Object (other), lube::ImageObject (other), lube::ClonableObject (other)
{
}

bool ArtworkObject::canCompare (const lube::Comparable& other) const
{
    return dynamic_cast<const ArtworkObject*> (&other) != nullptr;
}

int32_t ArtworkObject::compare (const lube::Comparable& other) const
{
    const auto* o = dynamic_cast<const ArtworkObject*> (&other);
    if (o == nullptr)
        return 0;
    const auto* a = getImage().getPixelData();
    const auto* b = o->getImage().getPixelData();
    if (a == b)
        return 0;
    return std::less<const void*>() (a, b) ? -1 : 1;
}

std::unique_ptr<lube::ValueEditor> ArtworkObject::createEditor()
{
    return std::make_unique<ArtworkValueEditor>();
}

bool ArtworkObject::isOwnEditor (const lube::ValueEditor* editor) const
{
    return dynamic_cast<const ArtworkValueEditor*> (editor) != nullptr;
}

void ArtworkObject::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style&) const
{
    // The look supplies no frame picture here: the artwork alone, centred.
    const auto artwork = getImage();
    if (! artwork.isValid())
    {
        const int s = juce::jmin (area.getWidth(), area.getHeight(), 100);
        lube::paintNoArtwork (g, juce::Rectangle<int> (s, s).withCentre (area.getCentre()), 2);
        return;
    }
    const int x = area.getX() + juce::jmax (0, area.getWidth() - artwork.getWidth()) / 2;
    const int y = area.getY() + juce::jmax (0, area.getHeight() - artwork.getHeight()) / 2;
    g.setOpacity (1.0f);
    g.drawImageAt (artwork, x, y);
}

const juce::String& ArtworkObject::getClassName() const
{
    static const juce::String className ("ArtworkObject");
    return className;
}

//==============================================================================
namespace
{
std::mutex extractorsLock;
ArtworkExtractors* extractorsInstance = nullptr;
}

ArtworkExtractors* ArtworkExtractors::getInstance()
{
    const std::lock_guard<std::mutex> lock (extractorsLock);
    if (extractorsInstance == nullptr)
        extractorsInstance = new ArtworkExtractors();
    return extractorsInstance;
}

ArtworkExtractors::~ArtworkExtractors()
{
    const std::lock_guard<std::mutex> lock (extractorsLock);
    if (extractorsInstance == this)
        extractorsInstance = nullptr;
}

void ArtworkExtractors::add (ArtworkExtractor* extractor)
{
    const std::unique_lock<std::shared_mutex> guard (listLock);
    if (extractor != nullptr && std::find (extractors.begin(), extractors.end(), extractor) == extractors.end())
        extractors.push_back (extractor);
}

void ArtworkExtractors::remove (ArtworkExtractor* extractor)
{
    const std::unique_lock<std::shared_mutex> guard (listLock);
    extractors.erase (std::remove (extractors.begin(), extractors.end(), extractor), extractors.end());
}

int ArtworkExtractors::size() const
{
    const std::shared_lock<std::shared_mutex> guard (listLock);
    return (int) extractors.size();
}

juce::Image ArtworkExtractors::extract (const juce::File& mediaItem) const
{
    const std::shared_lock<std::shared_mutex> guard (listLock);
    for (auto* e : extractors)
        if (auto image = e->extract (mediaItem); image.isValid())
            return image;
    return {};
}

//==============================================================================
ArtworkValueEditor::ArtworkValueEditor()
{
    addAndMakeVisible (browseButton);
    addAndMakeVisible (clearButton);
    browseButton.addListener (this);
    clearButton.addListener (this);
}

ArtworkValueEditor::~ArtworkValueEditor()
{
    browseButton.removeListener (this);
    clearButton.removeListener (this);
}

bool ArtworkValueEditor::canEdit (const lube::Value& valueToUse) const
{
    return valueToUse.is<ArtworkType>();
}

bool ArtworkValueEditor::loadArtworkFile (const juce::File& file)
{
    const auto image = lube::loadImage (file);
    if (! image.isValid())
    {
        const auto title = juce::translate ("Format not supported");
        const auto message = juce::translate ("The selected artwork can't be loaded.");
        if (onLoadFailure)
            onLoadFailure (title, message);
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, juce::translate ("OK"));
        return false;
    }
    if (! hasValue())
        return false;
    const auto scaled = image.rescaled (100, 100, juce::Graphics::mediumResamplingQuality);
    getValue().set<ArtworkType> (ArtworkRef (new ArtworkObject (scaled)));
    repaint();
    // A picture taken is an edit ended: the owner stores it.
    notifyEditFinished();
    return true;
}

void ArtworkValueEditor::clearArtwork()
{
    if (! hasValue())
        return;
    getValue().set<ArtworkType> (ArtworkRef (new ArtworkObject()));
    repaint();
    notifyEditFinished();
}

bool ArtworkValueEditor::isInterestedInDrag (const juce::String&, juce::Component* source)
{
    return dynamic_cast<ArtworkValueEditor*> (source) != nullptr && source != this;
}

void ArtworkValueEditor::itemDroppedOnZone (const juce::String&, juce::Component* source, int, int)
{
    auto* other = dynamic_cast<ArtworkValueEditor*> (source);
    if (other == nullptr || other == this || ! hasValue() || ! other->hasValue())
        return;
    getValue().set<ArtworkType> (ArtworkRef (other->getValue().get<ArtworkType>()));
    repaint();
    notifyEditFinished();
}

void ArtworkValueEditor::resized()
{
    clearButton.setBounds (getWidth() - 24, getHeight() - 18, 24, 18);
    browseButton.setBounds (clearButton.getX() - 29, clearButton.getY(), 24, 18);
}

void ArtworkValueEditor::paint (juce::Graphics& g)
{
    const auto& current = getValue();
    const auto* artwork = current.is<ArtworkType>() ? current.get<ArtworkType>() : nullptr;
    // The frame is two pixels larger than the inner picture area.
    const auto frame = getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth(), 102), juce::jmin (getHeight(), 102));
    const auto inner = frame.reduced (1);
    if (artwork == nullptr || ! artwork->hasImage())
    {
        lube::paintNoArtwork (g, inner, 2);
        return;
    }
    const auto image = artwork->getImage();
    const double r = (double) image.getWidth() / (double) juce::jmax (1, image.getHeight());
    int w = (int) (r * inner.getHeight()), h = inner.getHeight();
    if (w > inner.getWidth())
    {
        w = inner.getWidth();
        h = (int) (inner.getWidth() / r);
    }
    g.drawImage (image, inner.withSizeKeepingCentre (w, h).toFloat(), juce::RectanglePlacement::stretchToFit);
}

void ArtworkValueEditor::paintOverChildren (juce::Graphics& g)
{
    paintOverlay (g);
}

void ArtworkValueEditor::mouseDrag (const juce::MouseEvent&)
{
    const auto& current = getValue();
    const auto* artwork = current.is<ArtworkType>() ? current.get<ArtworkType>() : nullptr;
    if (artwork != nullptr && artwork->hasImage() && ! isDragAndDropActive())
        startDragging ("artwork", this, juce::ScaledImage (artwork->getImage()), true);
}

void ArtworkValueEditor::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
    {
        clearArtwork();
        return;
    }
    juce::StringArray extensions;
    getImageFileExtensions (extensions);
    juce::String pattern;
    for (const auto& e : extensions)
        pattern << "*" << e << ";";
    chooser = std::make_unique<juce::FileChooser> (juce::translate ("Select an artwork"),
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), pattern);
    juce::Component::SafePointer<ArtworkValueEditor> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self] (const juce::FileChooser& fc)
                          {
                              if (self != nullptr && fc.getResult() != juce::File())
                                  self->loadArtworkFile (fc.getResult());
                          });
}

//==============================================================================
juce::Point<int> getSmallArtworkSize (int width, int height)
{
    if (width <= 0 || height <= 0)
        return { 0, 0 };
    const double r = (double) width / (double) height;
    const int w = (int) (r * 100.0);
    if (w <= 100)
        return { juce::jmax (1, w), 100 };
    return { 100, juce::jmax (1, (int) (100.0 / r)) };
}

ArtworkRef makeSmallArtwork (const juce::Image& picture)
{
    if (! picture.isValid())
        return ArtworkRef (new ArtworkObject());
    const auto size = getSmallArtworkSize (picture.getWidth(), picture.getHeight());
    return ArtworkRef (new ArtworkObject (picture.rescaled (size.x, size.y, juce::Graphics::mediumResamplingQuality)));
}

ArtworkRef readSmallArtwork (const juce::File& file)
{
    return makeSmallArtwork (readArtworkFromFile (file, {}));
}
}
