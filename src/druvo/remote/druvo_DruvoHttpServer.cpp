#include <druvo/remote/druvo_DruvoHttpServer.h>

#include <core/core_RegularFile.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/remote/druvo_WebCollection.h>

#include <lube/selections/lube_IdSelection.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_Query.h>
#include <tracks/tracks_TrackCommands.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace druvo
{
namespace
{
std::atomic<bool> parseErrorsPrinted { true };

/** The Tabs whose tracks are the collection's own "Music" rows. */
bool servesCollectionTracks (const juce::String& tab)
{
    return tab == "collection" || tab == "collection_playlist_tracks" || tab == "collection_smartlist_tracks"
           || tab == "prepare";
}

stuff::Uri selectionUri (const stuff::RepositoryRoot& key, const juce::String& path, uint64_t id)
{
    std::vector<lube::Id> ids;
    if (id != 0)
        ids.push_back (lube::Id (id));
    return stuff::Uri (key, stuff::Path (path), new stuff::IdSelectionQuery (lube::IdSelection (ids)));
}

/** Documents of the device are small: anything beyond these is refused. */
xmlsafe::Limits requestLimits()
{
    xmlsafe::Limits limits;
    limits.maxBytes = size_t (1) << 20;
    limits.maxDepth = 16;
    limits.maxElements = 20000;
    limits.maxTextBytes = size_t (1) << 20;
    limits.maxAttributesPerElement = 16;
    limits.maxAttributeNames = 64;
    return limits;
}
} // namespace

DruvoHttpServer::DruvoHttpServer() = default;

DruvoHttpServer::~DruvoHttpServer()
{
    // The jobs call handleRequest: they end before this object does.
    stop();
}

void DruvoHttpServer::setParseErrorsPrinted (bool printed) noexcept { parseErrorsPrinted = printed; }

//==============================================================================
int DruvoHttpServer::integerOf (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    int64_t n = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        n = n * 10 + (int64_t) (*p - '0');
        if (n > (int64_t) std::numeric_limits<int>::max())
        {
            n = (int64_t) std::numeric_limits<int>::max() + (negative ? 1 : 0);
            break;
        }
        ++p;
    }
    return (int) (negative ? -n : n);
}

juce::String DruvoHttpServer::percentDecode (const juce::String& text)
{
    auto out = HttpServerRequest::percentDecodeBytes (text.toRawUTF8());
    const auto end = out.find ('\0');
    if (end != std::string::npos)
        out.resize (end);
    // Only well-formed UTF-8 becomes text as it stands: the framework's
    // strings misread anything else.
    if (HttpServerRequest::isWellFormedUtf8 (out.data(), out.size()))
        return juce::String::fromUTF8 (out.data(), (int) out.size());
    juce::String latin;
    for (const char c : out)
        latin += (juce::juce_wchar) (unsigned char) c;
    return latin;
}

void DruvoHttpServer::replaceAll (juce::String& target, const juce::String& find, const juce::String& replacement)
{
    if (find.isEmpty())
        return;
    juce::String result;
    int from = 0;
    for (;;)
    {
        const int at = target.indexOf (from, find);
        if (at < 0)
            break;
        result << target.substring (from, at) << replacement;
        from = at + find.length();
    }
    result << target.substring (from);
    target = result;
}

int DruvoHttpServer::splitString (const juce::String& text, const juce::String& separator, bool keepEmpty, juce::StringArray& out)
{
    if (separator.isEmpty() || ! text.contains (separator))
        return 0;
    int count = 0, from = 0;
    for (;;)
    {
        const int at = text.indexOf (from, separator);
        const auto piece = at < 0 ? text.substring (from) : text.substring (from, at);
        if (keepEmpty || piece.isNotEmpty())
            out.add (piece);
        if (at < 0)
            break;
        ++count;
        from = at + separator.length();
    }
    return count;
}

void DruvoHttpServer::appendBase64 (std::string& out, const void* bytes, size_t count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* in = static_cast<const uint8_t*> (bytes);
    const size_t start = out.size();
    out.resize (start + (count + 2) / 3 * 4);
    char* o = out.data() + start;
    size_t i = 0;
    for (; i + 3 <= count; i += 3)
    {
        const uint32_t v = (uint32_t) in[i] << 16 | (uint32_t) in[i + 1] << 8 | in[i + 2];
        *o++ = alphabet[v >> 18];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = alphabet[(v >> 6) & 63];
        *o++ = alphabet[v & 63];
    }
    if (i < count)
    {
        const bool two = i + 1 < count;
        const uint32_t v = (uint32_t) in[i] << 16 | (two ? (uint32_t) in[i + 1] << 8 : 0u);
        *o++ = alphabet[v >> 18];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = two ? alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

juce::String DruvoHttpServer::encodeBase64 (const void* bytes, size_t count)
{
    std::string text;
    appendBase64 (text, bytes, count);
    return juce::String (text);
}

//==============================================================================
bool DruvoHttpServer::parseRequest (const juce::String& text)
{
    return readDocument (text) != Document::malformed;
}

DruvoHttpServer::Document DruvoHttpServer::readDocument (const juce::String& text)
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    const auto parsed = xmlsafe::parse (text, "remote request", requestLimits());
    if (! parsed)
        return Document::malformed;
    if (! parsed.element->hasTagName ("Nolva_Collection"))
        return Document::otherRoot;

    auto& s = state;
    s.previousReloadLevel = s.reloadLevel;
    s.reloadLevel = 0;
    s.bindSelector = -1;
    s.hasLevel = false;
    s.isOtherQuery = s.isOffsetQuery = s.isListFlag = s.isCriteriaQuery = s.isArtworkQuery = false;
    s.isNotification = s.isLoadA = s.isLoadB = s.isPreview = false;
    s.hasSearch = s.hasSort = s.sortAscending = false;
    s.offsetType.clear();
    s.sortColumn.clear();
    s.searchText.clear();
    s.loadPersistentId.clear();
    s.previewAction.clear();
    s.notificationAnswer.clear();
    s.searchWords.clear();
    // Only this request's slots are asked for: the list does not grow over requests.
    s.artworkSlots.clear();

    for (auto* child : parsed.element->getChildIterator())
        if (! child->isTextElement())
            readElement (*child);

    if (! s.searchText.containsChar (' '))
        s.searchWords.add (s.searchText);
    else
        splitString (s.searchText, " ", false, s.searchWords);
    return Document::read;
}

void DruvoHttpServer::readElement (const juce::XmlElement& e)
{
    auto& s = state;
    const auto name = e.getTagName();
    const auto text = e.getAllSubText();
    if (name == "Request_ID")
    {
        s.requestId = integerOf (text);
        return;
    }
    if (name == "Query_type")
    {
        if (text == "offset") s.isOffsetQuery = true;
        else if (text == "artwork") s.isArtworkQuery = true;
        else if (text == "full") s.isFullList = true;
        else if (text == "partial") s.isFullList = false;
        else if (text == "criteria") s.isCriteriaQuery = true;
        else if (text == "notification") s.isNotification = true;
        else if (text == "loadA") s.isLoadA = true;
        else if (text == "loadB") s.isLoadB = true;
        else if (text == "preview") s.isPreview = true;
        else s.isOtherQuery = true;
        return;
    }
    if (s.isOffsetQuery)
    {
        if (name == "File_Size") s.pageSize = integerOf (text);
        else if (name == "Offset") { s.offsetType = e.getStringAttribute ("type"); s.offset = integerOf (text); }
        else if (name == "Reload_Criteria") s.reloadLevel = (short) juce::jlimit (-32768, 32767, integerOf (text));
        return;
    }
    if (s.isArtworkQuery)
    {
        // A page shows a few dozen covers: more slots than that are not kept.
        if (name == "Artwork_Slot" && s.artworkSlots.size() < 1000)
            s.artworkSlots.push_back (integerOf (text));
        return;
    }
    if (s.isCriteriaQuery)
    {
        if (name != "Criteria")
            return;
        const int n = integerOf (e.getStringAttribute ("name"));
        if (n == 1)
        {
            s.criteriaColumns[0] = text;
            s.criteriaCount = 0;
            s.countingOpen = true;
            if (text.isNotEmpty())
                ++s.criteriaCount;
        }
        else if (n == 2 || n == 3)
        {
            s.criteriaColumns[n - 1] = text;
            if (s.countingOpen && text.isNotEmpty())
                ++s.criteriaCount;
            if (n == 3)
                s.countingOpen = false;
        }
        return;
    }
    if (s.isOtherQuery)
    {
        if (name == "File_Size") s.pageSize = integerOf (text);
        else if (name == "Cell_Number") s.cellCount = integerOf (text);
        return;
    }
    if (s.isNotification)
    {
        if (name == "Notification")
        {
            if (text == "itunes")
                s.notificationAnswer = mirrorReady ? "<answer_itunes>YES</answer_itunes>"
                                       : mirrorEmpty ? "<answer_itunes>EMPTY</answer_itunes>"
                                                     : "<answer_itunes>NO</answer_itunes>";
        }
        return;
    }
    if (s.isLoadA || s.isLoadB)
    {
        if (name == "Track_ID")
            s.loadTrackId = integerOf (text);
        return;
    }
    if (s.isPreview)
    {
        if (name == "Track_ID") s.previewTrackId = integerOf (text);
        else if (name == "Action") s.previewAction = text;
        return;
    }
    if (name == "Tab")
    {
        s.tab = text;
        s.useCollection = ! text.startsWith ("i");
        s.autoplayTab = text.startsWith ("a");
    }
    else if (name == "Playlist") s.playlistName = text;
    else if (name == "Smartlist") s.smartlistName = text;
    else if (name == "Search") { s.searchText = text; s.hasSearch = true; }
    else if (name == "Sort") { s.sortAscending = e.getStringAttribute ("order") == "asc"; s.sortColumn = text; s.hasSort = true; }
    else if (name == "Level") readLevel (e.getStringAttribute ("value"), text);
}

void DruvoHttpServer::readLevel (const juce::String& attributeValue, const juce::String& text)
{
    auto& s = state;
    auto v = attributeValue;
    if (v == "Unknown Genre" || v == "Unknown Album" || v == "Unknown Artist" || v == "Unknown BPM")
        v.clear();
    s.level = integerOf (text);
    const auto& c = s.criteriaColumns;
    s.listingBpm = (s.level == 1 && c[0] == "bpm") || (s.level == 2 && c[1] == "bpm") || (s.level == 3 && c[2] == "bpm");
    s.bpmRangeFilter = (s.level == 2 && c[0] == "bpm") || (s.level == 3 && c[1] == "bpm") || (s.level == 4 && c[2] == "bpm");
    if (s.bpmRangeFilter)
        parseBpmRange (v);
    switch (s.level)
    {
        case 1: s.unknownMet[0] = false; break;
        case 2: s.criteriaValues[0] = v; s.unknownMet[1] = false; break;
        case 3: s.criteriaValues[1] = v; s.unknownMet[2] = false; break;
        case 4: s.criteriaValues[2] = v; break;
        default: break;
    }
    s.hasLevel = true;
}

void DruvoHttpServer::parseBpmRange (const juce::String& value)
{
    // "120 to 130": from 120 up to just below 130. Without " to " the upper
    // bound is 0, which selects nothing.
    auto text = value;
    replaceAll (text, " to ", ",");
    state.bpmRangeLow = text.upToFirstOccurrenceOf (",", false, false).trim().getDoubleValue();
    state.bpmRangeHigh = text.containsChar (',') ? integerOf (text.fromFirstOccurrenceOf (",", false, false).trim()) : 0;
    // 0 is the unknown tempo, which the range "0 to 10" leaves out.
    if (state.bpmRangeLow == 0.0)
        state.bpmRangeLow = 0.1;
}

//==============================================================================
void DruvoHttpServer::handleRequest (HttpServerRequest& request)
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    if (! request.isPost)
    {
        auto path = percentDecode (request.target).substring (1);
        // This system's full paths begin with "/": "/home/..." and "//home/..." name the same file.
        if (! path.startsWithChar ('/'))
            path = "/" + path;
        const auto file = lookUpFile (path);
        if (file.isNotEmpty())
        {
            request.content = file;
            request.serveFile = true;
        }
        return;
    }
    if (! collectionAvailable)
        return;

    auto text = percentDecode (request.body);
    replaceAll (text, "&", "&amp;");
    replaceAll (text, "<3", "&lt;3");
    const auto document = readDocument (text);
    if (document == Document::malformed)
    {
        if (parseErrorsPrinted)
        {
            std::fputs ("\n>> Parse error...\n", stdout);
            std::fflush (stdout);
        }
        request.setResponseText ("<error>Parsing</error>");
        return;
    }
    // Another root changes nothing, so nothing is done again for it.
    if (document == Document::otherRoot)
        return;

    auto& s = state;
    if (! s.useCollection && ! mirrorReady)
    {
        request.setResponseText ("<error>iTunesDB</error>");
        return;
    }
    if (s.isNotification)
    {
        if (s.notificationAnswer.isNotEmpty())
            request.setResponseText (s.notificationAnswer);
        return;
    }
    if (s.isLoadA || s.isLoadB || s.isPreview)
    {
        const int kind = s.isLoadA ? 0 : s.isLoadB ? 1 : 2;
        if (s.useCollection)
            appendAction (kind, kind == 2 ? previewTrackLocator() : collectionTrackLocator());
        else
        {
            auto& persistentId = kind == 2 ? s.previewPersistentId : s.loadPersistentId;
            if (mirrorDatabase != nullptr)
            {
                const auto mirrorHeld = mirrorDatabase->lockConnection();
                sqlite_wrapper::Statement select (*mirrorDatabase, "SELECT id, persistentID FROM Music WHERE id = ?");
                if (mirrorDatabase->prepare (select) && select.bindInt (kind == 2 ? s.previewTrackId : s.loadTrackId))
                    while (select.step() && select.hasRow())
                        persistentId = select.columnText();
            }
            appendAction (kind, itunesTrackLocator (persistentId));
        }
        return;
    }
    if (s.isOtherQuery)
    {
        s.useCollection = true;
        return;
    }
    dispatchBrowsing (request);
}

juce::String DruvoHttpServer::lookUpFile (const juce::String& path)
{
    const auto knows = [&path] (sqlite_wrapper::Database& db)
    {
        const auto held = db.lockConnection();
        sqlite_wrapper::Statement statement (db, "SELECT id FROM Music WHERE fullpath=?");
        return db.prepare (statement) && statement.bindText (path) && statement.step() && statement.hasRow();
    };
    bool known = false;
    if (collectionAvailable && collectionDatabase != nullptr && collectionDatabase->isOpen())
        known = knows (*collectionDatabase);
    if (! known && mirrorReady && mirrorDatabase != nullptr && mirrorDatabase->isOpen())
        known = knows (*mirrorDatabase);
    if (! known)
        return {};
    // Only a stored path that the collection's door takes for a track is ever
    // sent (a regular file of a track type at its real place, outside /proc,
    // /sys and /dev), and only when it is written as the file's place: a
    // stored "<home>/Music/../private.txt" or "/etc/passwd" (a hostile
    // library's, from an import before the door judged) would lead a client
    // to the computer's own files. What is sent is the file the path really
    // names (its links followed).
    if (core::lexicallyNormalPath (path) != path)
        return {};
    juce::String real;
    if (tracks::judgeTrackLocation (path, &real) != core::TrackLocation::track)
        return {};
    return HttpServerRequest::namesRegularFile (real) ? real : juce::String();
}

void DruvoHttpServer::appendAction (int kind, const stuff::Uri& uri)
{
    const std::lock_guard<std::mutex> held (actionLock);
    // A device that floods the server waits for the performer: older actions are kept.
    if (pendingActions.size() < 64)
        pendingActions.push_back ({ kind, uri });
}

std::vector<DruvoHttpServer::PendingAction> DruvoHttpServer::takePendingAction()
{
    std::vector<PendingAction> taken;
    const std::lock_guard<std::mutex> held (actionLock);
    taken.swap (pendingActions);
    return taken;
}

DruvoHttpServer::QueryState DruvoHttpServer::getQueryState() const
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    return state;
}

//==============================================================================
stuff::Uri DruvoHttpServer::databaseLocator (int trackId) const
{
    const auto id = trackId > 0 ? (uint64_t) trackId : 0;
    if (servesCollectionTracks (state.tab))
        return selectionUri (databaseKey, "/Music", id);
    return selectionUri ({}, {}, id);
}

stuff::Uri DruvoHttpServer::collectionTrackLocator() const { return databaseLocator (state.loadTrackId); }

stuff::Uri DruvoHttpServer::previewTrackLocator() const
{
    if (state.previewAction == "pause")
        return {};
    return databaseLocator (state.previewTrackId);
}

stuff::Uri DruvoHttpServer::itunesTrackLocator (const juce::String& persistentId) const
{
    if (state.previewAction == "pause")
        return {};
    uint64_t id = 0;
    for (auto p = persistentId.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const int v = c < 128 ? HttpServerRequest::hexDigitValue ((char) c) : -1;
        if (v >= 0)
            id = (id << 4) | (uint64_t) v;
    }
    if (state.tab == "itunes" || state.tab == "itunes_playlist_tracks")
        return selectionUri (itunesKey, "/Music", id);
    return selectionUri ({}, {}, id);
}

//==============================================================================
void DruvoHttpServer::openDatabase()
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    dropWorkingTables();
    collectionDatabase.reset();
    collectionAvailable = false;
    smartlistsNode = nullptr;
    collection = getCollectionPort().getReference();
    if (collection == nullptr)
        return;
    if (auto* repository = collection->getCollectionRepository())
    {
        collectionDatabase = repository->getSharedDatabase();
        if (auto root = repository->getRootNode())
            if (auto smartlists = root->findChild ("Smartlists"))
                smartlistsNode = smartlists.get();
    }
    databaseKey = collection->getDatabaseUri().getRoot();
    itunesKey = collection->getITunesUri().getRoot();
    collectionAvailable = collectionDatabase != nullptr && collectionDatabase->isOpen();
    dropWorkingTables();
    // The collection's tempos are left as they are: the answers read those
    // above 999 as 0.

    // The iTunes library that the collection shows, mirrored once per run.
    if (webCollection != nullptr)
    {
        if (! mirrorReady && ! mirrorParsing)
            webCollection->provideITunesMirror (itunesKey.getAuthority());
        if (! mirrorParsing && ! webCollection->isArtworkPassDone())
            webCollection->startITunesArtworkPass();
    }
}

void DruvoHttpServer::setCollectionAvailable (bool available)
{
    // Waits for a request under way: afterwards none uses the collection.
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    collectionAvailable = available && collectionDatabase != nullptr && collectionDatabase->isOpen();
    if (! available)
    {
        collectionDatabase.reset();
        smartlistsNode = nullptr;
        collection = nullptr;
    }
}

stuff::Node* DruvoHttpServer::getSmartlistsNode() const
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    return smartlistsNode;
}

bool DruvoHttpServer::isCollectionAvailable() const
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    return collectionAvailable;
}

void DruvoHttpServer::setWebCollection (WebCollection* owner)
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    webCollection = owner;
}

core::Ref<tracks_db::Collection> DruvoHttpServer::getCollection() const
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    return collection;
}

void DruvoHttpServer::dropWorkingTables()
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    if (! collectionAvailable || collectionDatabase == nullptr || ! collectionDatabase->isOpen())
        return;
    dropTables (*collectionDatabase, true);
}

void DruvoHttpServer::setITunesDatabase (sqlite_wrapper::Database* database, int trackCount)
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    if (webCollection != nullptr)
        webCollection->setMirrorTrackCount (trackCount);
    mirrorDatabase = database;
    if (database != nullptr)
    {
        mirrorTablesCleared = false;
        mirrorEmpty = false;
        mirrorReady = true;
        if (webCollection != nullptr)
            webCollection->setMirrorBuilt (true);
    }
    else
    {
        mirrorReady = false;
        mirrorEmpty = true;
    }
}

void DruvoHttpServer::setITunesParsing (bool parsing) { mirrorParsing = parsing; }

void DruvoHttpServer::notifyITunesArtworksDone()
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    if (webCollection != nullptr)
        webCollection->setArtworkPassDone (true);
}
} // namespace druvo
