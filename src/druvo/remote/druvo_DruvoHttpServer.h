#pragma once

// The remote device's server: GET downloads the audio file of a track the
// served collection knows, POST carries a percent-encoded XML request
// ("Nolva_Collection") that is read into the query state and dispatched by
// its Query_type. Load and preview requests become pending actions that the
// message thread takes and carries out. Requests are handled one at a time
// (one lock over the whole handling); the binding calls (openDatabase,
// setCollectionAvailable) run on the message thread under the same lock, so
// no request uses a collection that is going away.

#include <druvo/remote/druvo_CoverThumbnails.h>
#include <druvo/remote/druvo_HttpServer.h>

#include <stuff/stuff_Uri.h>
#include <tracks_db/tracks_db_Collection.h>

#include <atomic>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <mutex>
#include <string>
#include <vector>

namespace stuff { class Node; }

namespace druvo
{
class WebCollection;

class DruvoHttpServer : public HttpServer
{
public:
    /** A load (kind 0 deck A, 1 deck B) or preview (kind 2) the device asked for. */
    struct PendingAction
    {
        int kind = 0;
        stuff::Uri uri;
    };

    /** What the requests leave for the next one. */
    struct QueryState
    {
        int requestId = 0;
        juce::String tab;
        bool useCollection = true;
        bool autoplayTab = false;
        juce::String playlistName, smartlistName;
        bool hasSearch = false;
        juce::String searchText;
        juce::StringArray searchWords;
        bool hasSort = false, sortAscending = false;
        juce::String sortColumn;
        int level = 0;
        bool hasLevel = false;
        juce::String criteriaColumns[3];
        int criteriaCount = 0;
        bool countingOpen = false;
        juce::String criteriaValues[3];
        bool listingBpm = false, bpmRangeFilter = false;
        double bpmRangeLow = 0.0;
        int bpmRangeHigh = 0;
        bool unknownMet[3] = { false, false, false };
        juce::String offsetType;
        int offset = 0, pageSize = 0, cellCount = 0;
        short reloadLevel = 0, previousReloadLevel = 0;
        std::vector<int> artworkSlots;
        int loadTrackId = 0, previewTrackId = 0;
        juce::String previewAction;
        juce::String loadPersistentId, previewPersistentId;
        int bindSelector = -1;

        bool isFullList = false;
        bool isOffsetQuery = false, isArtworkQuery = false, isCriteriaQuery = false, isNotification = false;
        bool isLoadA = false, isLoadB = false, isPreview = false, isOtherQuery = false;
        bool isListFlag = false;
        juce::String notificationAnswer;
    };

    /** One track of a page, its texts escaped for the answer. */
    struct TrackEntry
    {
        juce::String name, artist, album, genre, fullpath, persistentId;
        int id = 0;
        int slot = 0;
        int trackNo = 0;
        double bpm = 0.0, duration = 0.0;
        juce::MemoryBlock artwork;
    };

    /** The thumbnail of one slot of the result table (no bytes: no cover). */
    struct ArtworkEntry
    {
        int slot = 0;
        juce::MemoryBlock png;
        bool sent = false;
    };

    /** The rows a page request reads. */
    struct Window
    {
        int offset = 0, limit = 0;
    };

    /** What the browsing requests leave behind (tests). */
    struct WorkState
    {
        int total = 0;
        Window window;
        juce::String currentTable, previousTable, criteriaTable;
        int tableCounters[2] = { 1, 1 }; // the collection's, the mirror's
        bool musicPrefix = false, smartListFlag = false;
        int unknownState = 0;
        int previousLevel = 0;
        bool directFromMusic = false, directFromLevel2 = false;
    };

    DruvoHttpServer();
    ~DruvoHttpServer() override;

    void handleRequest (HttpServerRequest& request) override;

    /** Reads a decoded request document into the query state; false when it
        is not well-formed (the state is then unchanged). A document with
        another root changes nothing and counts as read. */
    bool parseRequest (const juce::String& text);

    /** "%" and two hexadecimal digits give that byte; two other characters
        give 0, which ends the text; a "%" without two characters after it
        stays. The bytes are read as UTF-8 (as Latin-1 when they are not). */
    static juce::String percentDecode (const juce::String& text);
    /** Every occurrence, left to right; an inserted replacement is not searched again. */
    static void replaceAll (juce::String& target, const juce::String& find, const juce::String& replacement);
    /** Appends the pieces around the separators (empty ones only with
        keepEmpty); a text without the separator appends nothing. Returns the
        number of separators. */
    static int splitString (const juce::String& text, const juce::String& separator, bool keepEmpty, juce::StringArray& out);
    static juce::String encodeBase64 (const void* bytes, size_t count);
    /** The bytes in Base64 (with "=" padding, no line breaks) at the end of the text. */
    static void appendBase64 (std::string& out, const void* bytes, size_t count);
    /** "&", "<", ">", "'" and the double quote as entities, in that order. */
    static juce::String escapeXml (const juce::String& text);
    /** The exact inverse of escapeXml ("&amp;" last). */
    static juce::String unescapeXml (const juce::String& text);
    /** The page of pageSize rows centred on the middle of the cellCount
        rows the device shows from offset on; never before row 0. */
    static Window computeWindow (int total, int pageSize, int cellCount, int offset);
    /** The 62 x 61 PNG of a stored cover; empty when it is no image. */
    static juce::MemoryBlock makeThumbnail (const void* bytes, size_t size, int width = 62, int height = 61);
    /** Decimal text with an optional sign; 0 when it starts with no number. */
    static int integerOf (const juce::String& text);

    // Binding (message thread).
    /** Serves the collection in the program's collection port. */
    void openDatabase();
    void setCollectionAvailable (bool available);
    /** The served collection's "Smartlists" node (none without a collection). */
    stuff::Node* getSmartlistsNode() const;
    bool isCollectionAvailable() const;
    void setWebCollection (WebCollection* owner);
    /** The collection served, or null. */
    core::Ref<tracks_db::Collection> getCollection() const;
    /** Drops the working tables of the served collection (when available). */
    void dropWorkingTables();
    /** Drops the result and criteria tables of the mirror (when it has one). */
    void dropCriteriaTables();

    // The iTunes mirror (the parser's thread).
    /** The mirror's database (null: the library gave none, the mirror is
        empty) and its track count (-1: unchanged). */
    void setITunesDatabase (sqlite_wrapper::Database* database, int trackCount);
    void setITunesParsing (bool parsing);
    void notifyITunesArtworksDone();
    bool isITunesParsing() const noexcept { return mirrorParsing; }
    bool isMirrorReady() const noexcept { return mirrorReady; }

    // Locators of the tracks the device asked for (inside a request).
    stuff::Uri collectionTrackLocator() const;
    stuff::Uri previewTrackLocator() const;
    stuff::Uri itunesTrackLocator (const juce::String& persistentId) const;

    /** Takes every pending action, oldest first (message thread). */
    std::vector<PendingAction> takePendingAction();

    /** A copy of the query state (tests). */
    QueryState getQueryState() const;
    WorkState getWorkState() const;
    /** The track page the last tracks request read (tests). */
    std::vector<TrackEntry> getTrackPage() const;

    /** The most bytes of thumbnails kept for slots the device has not asked
        for yet: a device that pages through a whole collection and never asks
        for its covers does not make the server hold all of them. Over it, the
        oldest page's covers go first (they are passed over when asked for). */
    static constexpr size_t artworkBudgetBytes = 8u * 1024u * 1024u;
    /** The bytes of thumbnails held now (tests). */
    size_t getArtworkBytesHeld() const;
    /** The thumbnails made and kept over the requests (tests). */
    const CoverThumbnails& getThumbnails() const noexcept { return thumbnails; }
    /** Thumbnails made by another maker than makeThumbnail (tests). */
    void setThumbnailMaker (CoverThumbnails::Maker maker);

    /** Writes "\n>> Parse error...\n" to the standard output when a document
        does not parse (the default); tests turn it off. */
    static void setParseErrorsPrinted (bool printed) noexcept;

private:
    enum class Document { malformed, otherRoot, read };
    Document readDocument (const juce::String& text);
    void readElement (const juce::XmlElement& e);
    void readLevel (const juce::String& value, const juce::String& text);
    void parseBpmRange (const juce::String& value);
    stuff::Uri databaseLocator (int trackId) const;
    juce::String lookUpFile (const juce::String& path);
    void appendAction (int kind, const stuff::Uri& uri);

    // Browsing: working tables, pages and answers (run under requestLock and
    // the served connection's lock).
    sqlite_wrapper::Database* activeDatabase() const;
    bool isServedColumn (sqlite_wrapper::Database& db, const juce::String& column) const;
    juce::String columnSql (sqlite_wrapper::Database& db, const juce::String& column);
    void dropTables (sqlite_wrapper::Database& db, bool withSmartList);
    void countRows (const juce::String& table);
    void buildResultTable();
    void buildSmartListTable (juce::String& definition);
    void buildCriteriaStep (sqlite_wrapper::Database& db, juce::String& criteriaSql);
    void appendSearchCondition (juce::String& sql);
    void appendSort (sqlite_wrapper::Database& db, juce::String& sql, bool& refused);
    void buildBackCriteria();
    void readPage (const juce::String& table);
    void readTrackPage (sqlite_wrapper::Database& db, const juce::String& table);
    void readCriteriaPage (sqlite_wrapper::Database& db, const juce::String& table);
    void readPlaylistPage (sqlite_wrapper::Database& db, const juce::String& table);
    /** The thumbnails of the covers the last track page read, made once the
        connection is let go: the program writes its collection meanwhile. */
    void makePageThumbnails();
    bool writeAnswer (juce::String& answer);
    void writeCriteriaAnswer (juce::String& answer);
    void writeArtworkAnswer (juce::String& answer);
    int findArtworkEntry (int slot) const;
    void dispatchBrowsing (HttpServerRequest& request);
    /** The rows of one working table handed to the device. They are kept
        here, not written into the table's "sent" column: each page would be
        a commit of the user's collection file, synced to disk, for a mark
        that lives only as long as the table (which a new list or the
        disconnection drops). */
    struct SentMarks
    {
        bool all = false;
        std::unordered_set<int64_t> rows;
        bool isSent (int sentColumn, int64_t rowId) const { return sentColumn != 0 || all || rows.count (rowId) != 0; }
    };
    SentMarks& sentMarksOf (sqlite_wrapper::Database& db, const juce::String& table);
    void forgetSentMarks (sqlite_wrapper::Database& db, const juce::String& table);
    std::map<std::pair<const sqlite_wrapper::Database*, juce::String>, SentMarks> sentMarks;

    mutable std::recursive_mutex requestLock;
    QueryState state;

    bool collectionAvailable = false;
    core::Ref<tracks_db::Collection> collection;
    // The collection's "Smartlists" node, which the smart-list answers are
    // built on; the collection (held above) keeps it alive.
    stuff::Node* smartlistsNode = nullptr;
    std::shared_ptr<tracks_db::CollectionDatabase> collectionDatabase;
    stuff::RepositoryRoot databaseKey, itunesKey;
    WebCollection* webCollection = nullptr;
    std::atomic<bool> mirrorReady { false }, mirrorEmpty { false }, mirrorParsing { false };
    bool mirrorTablesCleared = false;
    sqlite_wrapper::Database* mirrorDatabase = nullptr;

    WorkState work;
    bool columnRefused = false;
    // Values bound, in order, to the statement being built.
    juce::StringArray searchPatterns;
    std::vector<TrackEntry> trackPage;
    std::vector<juce::String> playlistNames;
    std::vector<juce::String> criteriaPageValues;
    std::vector<int64_t> criteriaRowIds;
    std::vector<double> bpmValues;
    std::vector<ArtworkEntry> artworkEntries;
    // The covers of the last track page's unsent rows and their slots, in page order.
    std::vector<juce::MemoryBlock> pageCovers;
    std::vector<int> pageCoverSlots;
    // The bytes the unsent entries hold, and the first entry that may still hold any.
    size_t artworkBytesHeld = 0;
    size_t oldestHeldArtwork = 0;
    void clearArtworkEntries();
    void addArtworkEntry (ArtworkEntry&& entry);
    void releaseArtwork (ArtworkEntry& entry);
    CoverThumbnails thumbnails { [] (const void* bytes, size_t size) { return makeThumbnail (bytes, size); } };

    std::mutex actionLock;
    std::vector<PendingAction> pendingActions;
};
} // namespace druvo
