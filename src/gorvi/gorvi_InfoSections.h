#pragma once

// The Info pane's sections for one selected track: summary (collection and
// other libraries), details with the tag commands, statistics with the play
// count reset, audio, video and file with the relocation of a missing file.
//
// Threads: message thread only.

#include <gorvi/gorvi_InfoSection.h>

#include <tracks_db/tracks_db_Albums.h>

namespace gorvi
{
/** The ids of the Info sections, in their order. */
namespace InfoSectionIds
{
inline constexpr const char* summary = "summary";
inline constexpr const char* details = "details";
inline constexpr const char* album = "album";
inline constexpr const char* stats = "stats";
inline constexpr const char* audio = "audio";
inline constexpr const char* video = "video";
inline constexpr const char* file = "file";
} // namespace InfoSectionIds

/** A section laid out as one column of field rows: label, separator, value. */
class FieldRowsInfoSection : public InfoSection
{
public:
    static constexpr int labelHeight = 18, valueHeight = 18, separatorHeight = 1, border = 10, pairGap = 5;

    FieldRowsInfoSection();
    ~FieldRowsInfoSection() override;

    void resized() override;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;

    skarn::VerticalLayoutManager& getLayout() noexcept { return layout; }
    /** The bounds the last layout gave the separator with that number. */
    juce::Rectangle<int> getSeparatorBounds (int number) const { return layout.getSpacerBounds (number, true); }

protected:
    /** Label, separator, widget. */
    void addFieldRow (skarn::LayoutManager& into, const juce::String& label, int separator, juce::Component* widget,
                      int height = valueHeight);
    /** Labels side by side, the separator, the widgets side by side; a width
        of 0 shares the rest. */
    void addPairedRow (skarn::LayoutManager& into, const juce::StringArray& labels, int separator,
                       const std::vector<juce::Component*>& widgets, const std::vector<int>& widths, int gap = pairGap,
                       int height = valueHeight);
    /** The 10-pixel spacer and the rack, 20 high. */
    InfoSectionCommandRack* addRack (skarn::LayoutManager& into);
    /** Sets the size to the layout's minimum (or the given height). */
    void sizeToLayout (int height = 0);

    skarn::VerticalLayoutManager layout;
    /** The separators drawn, and whether on their own pixel row. */
    std::vector<int> drawnSeparators;
    bool linesOnOwnRow = false;
};

/** The two summaries: a left column of 65 % of the width, a right column
    beside it, the value widgets moved 5 pixels in. */
class TwoColumnInfoSection : public FieldRowsInfoSection
{
public:
    TwoColumnInfoSection();
    juce::String getId() const override { return InfoSectionIds::summary; }
    juce::String getTitle() const override { return juce::translate ("Summary"); }
    void resized() override;
    skarn::VerticalLayoutManager& getRightColumn() noexcept { return right; }

protected:
    /** Asks the first row's track (or the track it wraps) to load its artwork. */
    static void loadArtworkOfFirst (stuff::Rows* rows, bool ofSourceTrack);
    virtual void placeFreeWidgets() {}

    skarn::VerticalLayoutManager right;
    std::vector<juce::Component*> indented;
};

class SummaryInfoSection : public TwoColumnInfoSection
{
public:
    SummaryInfoSection();
    void rowsChanged (stuff::Rows* rows) override { loadArtworkOfFirst (rows, true); }
    void paintContent (juce::Graphics& g, const lube::Style& style) override;
    juce::Component* getArtworkEditor() const noexcept { return artwork; }

private:
    void placeFreeWidgets() override;
    juce::Component* artwork = nullptr;
};

class ExtSummaryInfoSection : public TwoColumnInfoSection
{
public:
    ExtSummaryInfoSection();
    void rowsChanged (stuff::Rows* rows) override { loadArtworkOfFirst (rows, false); }
    void paintContent (juce::Graphics& g, const lube::Style& style) override;
};

class DetailsInfoSection : public FieldRowsInfoSection
{
public:
    DetailsInfoSection();
    juce::String getId() const override { return InfoSectionIds::details; }
    juce::String getTitle() const override { return juce::translate ("Details"); }
    void performAction (int number) override;
    void rowsChanged (stuff::Rows* rows) override;
    InfoSectionCommandRack& getRack() const noexcept { return *rack; }

private:
    InfoSectionCommandRack* rack = nullptr;
};

/** The album of the shown track: its title and album artist on the track,
    the album's rating and artwork on the album row that holds it. */
class AlbumInfoSection : public FieldRowsInfoSection
{
public:
    AlbumInfoSection();
    ~AlbumInfoSection() override;
    juce::String getId() const override { return InfoSectionIds::album; }
    juce::String getTitle() const override { return juce::translate ("Album"); }
    void rowsChanged (stuff::Rows* rows) override;
    void rowsReleased() override;
    void resized() override;

    /** The collection's album rows (the factory connects it). */
    pipes::Input<stuff::RowsPort> albumRowsInput;
    /** The album rows of the shown track. */
    stuff::RowsPort& getAlbumSide() noexcept { return selectAlbum->result; }
    const std::map<uint64_t, core::Ref<pipes::Filter>>& getAlbumReaders() const noexcept { return albumReaders; }

private:
    core::Ref<tracks_db::SelectAlbumFilter> selectAlbum;
    std::map<uint64_t, core::Ref<pipes::Filter>> albumReaders;
    // Without a track the album filter gives every album: nothing is written then.
    pipes::BoolPort albumWritable;
    juce::Component* artwork = nullptr;
};

class StatsInfoSection : public FieldRowsInfoSection
{
public:
    StatsInfoSection();
    juce::String getId() const override { return InfoSectionIds::stats; }
    juce::String getTitle() const override { return juce::translate ("Statistics"); }
    void performAction (int number) override;
};

class AudioInfoSection : public FieldRowsInfoSection
{
public:
    AudioInfoSection();
    juce::String getId() const override { return InfoSectionIds::audio; }
    juce::String getTitle() const override { return juce::translate ("Audio"); }
};

class VideoInfoSection : public FieldRowsInfoSection
{
public:
    VideoInfoSection();
    juce::String getId() const override { return InfoSectionIds::video; }
    juce::String getTitle() const override { return juce::translate ("Video"); }
};

class FileInfoSection : public FieldRowsInfoSection
{
public:
    FileInfoSection();
    ~FileInfoSection() override;
    juce::String getId() const override { return InfoSectionIds::file; }
    juce::String getTitle() const override { return juce::translate ("File"); }
    void performAction (int number) override;
    void rowsChanged (stuff::Rows* rows) override;

    InfoSectionCommandRack& getRack() const noexcept { return *rack; }
    /** The location row's height for a text of that width: 18 per line over
        the available width; 0 for an empty text, one line when no width is
        available. */
    static int locationHeightFor (float textWidth, int availableWidth);
    int getLocationHeight() const noexcept { return locationHeight; }
    bool showsMissingForm() const noexcept { return missingForm; }
    juce::Component& getStatusViewer() const noexcept { return *statusViewer; }
    juce::Component& getPathViewer() const noexcept { return *pathViewer; }

private:
    void fillLocation (bool missing);

    InfoSectionCommandRack* rack = nullptr;
    InfoValueViewer* statusViewer = nullptr;
    InfoValueViewer* pathViewer = nullptr;
    skarn::HorizontalLayoutManager* location = nullptr; // owned by the layout
    int locationHeight = 54;
    bool missingForm = false, filled = false;
};
/** The summary of several collection tracks: what they share, or how many
    different titles, artists, ... they have; colour, sample and rating set
    for all of them on "Apply Changes". */
class BatchSummaryInfoSection : public FieldRowsInfoSection
{
public:
    static constexpr int representativesHeight = 108;
    BatchSummaryInfoSection();
    juce::String getId() const override { return InfoSectionIds::summary; }
    juce::String getTitle() const override { return juce::translate ("Summary"); }
    void performAction (int number) override;
    void resized() override;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;

    skarn::VerticalLayoutManager& getRightColumn() noexcept { return right; }
    InfoSectionCommandRack& getRack() const noexcept { return *rack; }
    juce::Component& getArtworkEditor() const noexcept { return *artwork; }

private:
    skarn::VerticalLayoutManager right;
    std::vector<juce::Component*> indented;
    InfoSectionCommandRack* rack = nullptr;
    juce::Component* artwork = nullptr;
};

/** The summary of several tracks of other libraries or folders: read only. */
class BatchExtSummaryInfoSection : public FieldRowsInfoSection
{
public:
    BatchExtSummaryInfoSection();
    juce::String getId() const override { return InfoSectionIds::summary; }
    juce::String getTitle() const override { return juce::translate ("Summary"); }
    void paintContent (juce::Graphics& g, const lube::Style& style) override;
};

/** The albums of several tracks: album title and artist set on the tracks,
    rating and cover on the albums that hold them. */
class BatchAlbumInfoSection : public FieldRowsInfoSection, public pipes::ComponentPortHolder
{
public:
    BatchAlbumInfoSection();
    ~BatchAlbumInfoSection() override;
    juce::String getId() const override { return InfoSectionIds::album; }
    juce::String getTitle() const override { return juce::translate ("Album"); }
    void performAction (int number) override;
    void resized() override;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;

    juce::String getPortHolderName() const override { return "BatchAlbumInfoSection"; }
    void portsChanged() override { albumRowsChanged(); }

    /** The collection's album rows (the factory connects it). */
    pipes::Input<stuff::RowsPort> albumRowsInput;
    /** The album rows of the shown tracks. */
    stuff::RowsPort& getAlbumSide() noexcept { return selectAlbum->result; }
    const std::map<uint64_t, core::Ref<pipes::Filter>>& getAlbumReaders() const noexcept { return albumReaders; }
    InfoSectionCommandRack& getRack() const noexcept { return *rack; }
    juce::Component& getArtworkEditor() const noexcept { return *artwork; }

protected:
    bool mayWrite (const BatchEdit& edit) override;

private:
    void albumRowsChanged();
    void stopListeningToAlbums();

    struct AlbumsWatcher : stuff::RowsListener
    {
        explicit AlbumsWatcher (BatchAlbumInfoSection& s) : section (s) {}
        void rowsChanged (stuff::Rows*) override {}
        void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override {}
        void rowChanged (stuff::Rows* rows, stuff::Row* row, lube::Id column) override;
        BatchAlbumInfoSection& section;
    };

    core::Ref<tracks_db::SelectAlbumFilter> selectAlbum;
    pipes::Input<stuff::RowsPort> albumSide;
    std::map<uint64_t, core::Ref<pipes::Filter>> albumReaders;
    AlbumsWatcher albumsWatcher { *this };
    core::Ref<stuff::Rows> heardAlbumRows;
    stuff::NodeRows* heardAlbums = nullptr;
    InfoSectionCommandRack* rack = nullptr;
    juce::Component* artwork = nullptr;
};

/** The details of several tracks: one value set for all of them, written
    on "Apply Changes", thrown away by "Revert Changes". */
class BatchDetailsInfoSection : public FieldRowsInfoSection
{
public:
    BatchDetailsInfoSection();
    juce::String getId() const override { return InfoSectionIds::details; }
    juce::String getTitle() const override { return juce::translate ("Details"); }
    void performAction (int number) override;
    InfoSectionCommandRack& getRack() const noexcept { return *rack; }

private:
    InfoSectionCommandRack* rack = nullptr;
};

class BatchStatsInfoSection : public FieldRowsInfoSection
{
public:
    BatchStatsInfoSection();
    juce::String getId() const override { return InfoSectionIds::stats; }
    juce::String getTitle() const override { return juce::translate ("Statistics"); }
    void performAction (int number) override;
};
} // namespace gorvi
