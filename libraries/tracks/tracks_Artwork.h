#pragma once

// Track artwork: the shared picture value of property 27, the registry of
// extractors that supply pictures for media files, the artwork editor and
// the small-picture sizing used for library tracks.

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_ImageValueEditor.h>

#include <shared_mutex>
#include <vector>

namespace tracks
{
/** A track's picture; without an image the track has no artwork. Two
    artworks are equal only when they hold the same shared image data. */
class ArtworkObject : public lube::ImageObject,
                      public lube::ClonableObject
{
public:
    ArtworkObject() = default;
    explicit ArtworkObject (const juce::Image& image);
    /** Decoded from encoded image bytes. */
    explicit ArtworkObject (const juce::MemoryBlock& encoded);
    ArtworkObject (const ArtworkObject& other);

    lube::ClonableObject* clone() const override { return new ArtworkObject (*this); }

    bool canCompare (const lube::Comparable& other) const override;
    /** 0 for the same image data (or both none), else the order of the data's
        identities. */
    int32_t compare (const lube::Comparable& other) const override;

    std::unique_ptr<lube::ValueEditor> createEditor() override;
    bool isOwnEditor (const lube::ValueEditor* editor) const override;

    /** The picture (or the placeholder) framed and centred in the area. */
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;

    const juce::String& getClassName() const override;
};

using ArtworkRef = core::Ref<ArtworkObject>;
using ArtworkType = lube::ObjectRefType<ArtworkObject>;

/** Supplies the picture of a media item, or a null image. */
class ArtworkExtractor
{
public:
    virtual ~ArtworkExtractor() = default;
    virtual juce::Image extract (const juce::File& mediaItem) = 0;
};

/** The extractors in order; not owned. The list is changed on one thread
    (the message thread) and read on others (the tagger's worker): an
    extraction holds the list shared while it asks, and remove waits for
    the extractions under way, so once it returns the removed extractor is
    never called again and may go. An extractor therefore never waits for
    the thread that may be removing it. */
class ArtworkExtractors : private juce::DeletedAtShutdown
{
public:
    static ArtworkExtractors* getInstance();

    /** Appends it unless it is there already. */
    void add (ArtworkExtractor* extractor);
    /** Takes it out, after every extraction under way ended. */
    void remove (ArtworkExtractor* extractor);
    int size() const;
    /** The first image that is not null, in list order. Any thread. */
    juce::Image extract (const juce::File& mediaItem) const;

    ~ArtworkExtractors() override;

private:
    ArtworkExtractors() = default;
    mutable std::shared_mutex listLock;
    std::vector<ArtworkExtractor*> extractors;
};

/** Edits values of the artwork type: "..." picks a picture file, "x" clears
    it, and the artwork can be dragged from one editor to another. */
class ArtworkValueEditor : public lube::ImageValueEditor,
                           public juce::DragAndDropContainer,
                           private juce::Button::Listener
{
public:
    ArtworkValueEditor();
    ~ArtworkValueEditor() override;

    bool canEdit (const lube::Value& value) const override;

    /** Decodes the file, stores it rescaled to 100 x 100; a file that does
        not decode shows "Format not supported" and changes nothing. Returns
        whether the value changed. */
    bool loadArtworkFile (const juce::File& file);
    void setImageFile (const juce::File& file) override { loadArtworkFile (file); }

    /** Stores an empty artwork object. */
    void clearArtwork();

    bool isInterestedInDrag (const juce::String& description, juce::Component* source) override;
    void itemDroppedOnZone (const juce::String& description, juce::Component* source, int x, int y) override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    juce::TextButton& getBrowseButton() noexcept { return browseButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }

    /** When set, the error is reported here instead of in a message box. */
    std::function<void (const juce::String& title, const juce::String& message)> onLoadFailure;

private:
    void buttonClicked (juce::Button* button) override;

    juce::TextButton browseButton { "..." };
    juce::TextButton clearButton { "x" };
    std::unique_ptr<juce::FileChooser> chooser;
};

/** The size that fits a width x height picture into 100 x 100 keeping its
    proportions: 300 x 150 gives 100 x 50. */
juce::Point<int> getSmallArtworkSize (int width, int height);

/** The file's embedded picture fitted into 100 x 100 with its proportions
    kept (empty artwork when it has none). */
ArtworkRef readSmallArtwork (const juce::File& file);
ArtworkRef makeSmallArtwork (const juce::Image& picture);
}
