#include <druvo/remote/druvo_ITunesParser.h>

#include <program/program_Program.h>
#include <stuff/stuff_Path.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackFileInfo.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <mutex>

namespace druvo
{
namespace
{
std::mutex mirrorFolderLock;
juce::File mirrorFolderOverride;

void writeToConsole (const char* text)
{
    std::fputs (text, stdout);
    std::fflush (stdout);
}

/** A library of 20,000 tracks is some 40 MB; far beyond that is no library. */
xmlsafe::Limits libraryLimits()
{
    xmlsafe::Limits limits;
    limits.maxBytes = size_t (512) << 20;
    limits.maxDepth = 64;
    limits.maxElements = 40'000'000;
    limits.maxTextBytes = size_t (512) << 20;
    return limits;
}

// Thumbnails are committed in batches, so that the remote device's requests,
// which share the mirror's connection, wait for one batch, not for the pass.
constexpr int artworkBatch = 50;
} // namespace

ITunesParser::ITunesParser() : juce::Thread ("iTunes Parser") {}

ITunesParser::~ITunesParser() { stopThread (10000); }

juce::File ITunesParser::getMirrorFile()
{
    juce::File folder;
    {
        const std::lock_guard<std::mutex> held (mirrorFolderLock);
        folder = mirrorFolderOverride;
    }
    if (folder == juce::File())
    {
        if (program::Program::getInstance() == nullptr)
            return {};
        folder = program::getApplicationDataDirectory();
    }
    return folder.getChildFile (juce::String ("iTunesNolva") + ".db");
}

void ITunesParser::setMirrorFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> held (mirrorFolderLock);
    mirrorFolderOverride = folder;
}

juce::String ITunesParser::pathOfLocation (const juce::String& location)
{
    auto path = stuff::percentDecode (location);
    static const juce::String localhost ("file://localhost/");
    const int at = path.toLowerCase().indexOf (localhost);
    if (at >= 0)
        path = path.substring (at + localhost.length() - 1);
    return path;
}

void ITunesParser::run()
{
    if (artworkOnlyFlag)
    {
        runArtworkPass();
        return;
    }
    trackCount = 0;
    parentIds.clear();
    if (database == nullptr)
        return;

    const auto mirror = getMirrorFile();
    if (mirror == juce::File())
    {
        if (server != nullptr)
        {
            server->setITunesDatabase (nullptr, 0);
            server->setITunesParsing (false);
        }
        return;
    }
    {
        const auto held = database->lockConnection();
        database->close();
        mirror.deleteFile();
        database->setPath (mirror.getFullPathName());
        database->open();
        database->execute ("CREATE TABLE Music (id INTEGER PRIMARY KEY,itunesID INTEGER,name TEXT,artist TEXT,album TEXT,genre TEXT,fullpath TEXT "
                           "UNIQUE,bpm REAL,duration REAL,persistentID,artwork BLOB DEFAULT 0);");
        database->execute ("CREATE TABLE Playlists (id INTEGER PRIMARY KEY,itunesID INTEGER,name TEXT,persistentID TEXT);");
        database->execute ("CREATE TABLE PlaylistsTracks (id INTEGER PRIMARY KEY,trackitunesID INTEGER,playlistitunesID INTEGER,trackNo INTEGER);");
    }

    const auto parsed = xmlsafe::parseFile (juce::File (libraryPath), libraryLimits());
    if (! parsed)
    {
        writeToConsole ("\n>> iTunes parse error...\n");
        if (server != nullptr)
            server->setITunesDatabase (nullptr, 0);
        if (server != nullptr)
            server->setITunesParsing (false);
        return;
    }
    if (threadShouldExit())
        return;

    const bool isPlist = parsed.element->hasTagName ("plist");
    if (isPlist)
    {
        bool written = false;
        {
            const auto held = database->lockConnection();
            if (database->beginTransaction (false))
            {
                for (auto* top : parsed.element->getChildIterator())
                    for (auto* entry : top->getChildIterator())
                    {
                        if (threadShouldExit())
                            break;
                        for (auto* child : entry->getChildWithTagNameIterator ("dict"))
                        {
                            if (threadShouldExit())
                                break;
                            if (entry->hasTagName ("array"))
                                readPlaylist (*child);
                            else
                                readTrack (*child);
                        }
                    }
                // Nothing half-read is kept, and the server is not told.
                if (threadShouldExit())
                {
                    database->rollback();
                    return;
                }
                written = database->commit();
            }
        }
        if (! written)
        {
            // A mirror that cannot be written is none.
            if (server != nullptr)
            {
                server->setITunesDatabase (nullptr, 0);
                server->setITunesParsing (false);
            }
            return;
        }
    }

    {
        const auto held = database->lockConnection();
        if (database->beginTransaction (false))
        {
            // Folders are no lists of tracks: their children stay.
            for (const auto& parent : parentIds)
            {
                sqlite_wrapper::Statement remove (*database, "DELETE FROM Playlists WHERE persistentID LIKE ?");
                if (database->prepare (remove) && remove.bindText (parent))
                    remove.step();
            }
            database->commit();
        }
    }
    writeToConsole ("\n>> Parsing iTunes tracks : ended !\n");
    if (server == nullptr)
        return;
    if (isPlist)
    {
        server->setITunesDatabase (database, trackCount);
        runArtworkPass();
    }
    else
    {
        // A file that is XML but no library: the mirror is empty rather than
        // "being made" for ever.
        server->setITunesDatabase (nullptr, 0);
    }
    server->setITunesParsing (false);
}

void ITunesParser::readTrack (const juce::XmlElement& dictionary)
{
    enum class Key { none, trackId, name, artist, album, genre, totalTime, bpm, location, persistentId };
    Key key = Key::none;
    int itunesId = 0;
    double duration = 0.0, bpm = 0.0;
    juce::String name, artist, album, genre, persistentId;
    for (auto* e : dictionary.getChildIterator())
    {
        const auto text = e->getAllSubText();
        if (e->hasTagName ("key"))
        {
            key = text == "Track ID" ? Key::trackId
                  : text == "Name" ? Key::name
                  : text == "Artist" ? Key::artist
                  : text == "Album" ? Key::album
                  : text == "Genre" ? Key::genre
                  : text == "Total Time" ? Key::totalTime
                  : text == "BPM" ? Key::bpm
                  : text == "Location" ? Key::location
                  : text == "Persistent ID" ? Key::persistentId
                                            : Key::none;
            continue;
        }
        if (e->hasTagName ("integer"))
        {
            if (key == Key::trackId)
                itunesId = text.getIntValue();
            else if (key == Key::totalTime)
                duration = (double) text.getLargeIntValue() / 1000.0;
            else if (key == Key::bpm)
            {
                const auto value = text.getLargeIntValue();
                if (value < 1000)
                    bpm = (double) value;
            }
            continue;
        }
        if (! e->hasTagName ("string"))
            continue;
        switch (key)
        {
            case Key::name: name = text; break;
            case Key::artist: artist = text; break;
            case Key::album: album = text; break;
            case Key::genre: genre = text; break;
            case Key::persistentId: persistentId = text; break;
            case Key::location:
            {
                if (threadShouldExit())
                    return;
                // Streams are no files the decks could load; what is there but
                // no file, or no track, is never offered to the device.
                if (! text.contains ("http://") && core::isStored (tracks::judgeTrackLocation (pathOfLocation (text))))
                {
                    sqlite_wrapper::Statement insert (*database, "INSERT INTO Music (itunesID, name, artist, album, genre, fullpath, bpm, duration, "
                                                                 "persistentID, artwork) VALUES (?,?,?,?,?,?,?,?,?,?);");
                    if (database->prepare (insert))
                    {
                        insert.bindInt (itunesId);
                        insert.bindText (name);
                        insert.bindText (artist);
                        insert.bindText (album);
                        insert.bindText (genre);
                        insert.bindText (pathOfLocation (text));
                        insert.bindDouble (bpm);
                        insert.bindDouble (duration);
                        insert.bindText (persistentId);
                        insert.bindNull();
                        insert.step();
                    }
                    ++trackCount;
                }
                // The track ends with its location.
                return;
            }
            case Key::none:
            case Key::trackId:
            case Key::totalTime:
            case Key::bpm: break;
        }
    }
}

void ITunesParser::readPlaylist (const juce::XmlElement& dictionary)
{
    enum class Key { none, name, playlistId, persistentId, parentId };
    Key key = Key::none;
    Playlist playlist;
    for (auto* e : dictionary.getChildIterator())
    {
        if (threadShouldExit())
            return;
        const auto text = e->isTextElement() ? juce::String() : e->getAllSubText();
        if (e->hasTagName ("key"))
        {
            key = text == "Name" ? Key::name
                  : text == "Playlist ID" ? Key::playlistId
                  : text == "Playlist Persistent ID" ? Key::persistentId
                  : text == "Parent Persistent ID" ? Key::parentId
                                                   : Key::none;
        }
        else if (e->hasTagName ("string"))
        {
            if (key == Key::name)
                playlist.name = text;
            else if (key == Key::persistentId)
            {
                playlist.persistentId = text;
                sqlite_wrapper::Statement insert (*database, "INSERT INTO Playlists (itunesID, name, persistentID) VALUES (?,?,?);");
                if (database->prepare (insert))
                {
                    insert.bindInt (playlist.id);
                    insert.bindText (playlist.name);
                    insert.bindText (playlist.persistentId);
                    insert.step();
                }
            }
            else if (key == Key::parentId)
                parentIds.add (text);
        }
        else if (e->hasTagName ("integer"))
        {
            if (key == Key::playlistId)
                playlist.id = text.getIntValue();
        }
        else if (e->hasTagName ("array"))
        {
            int position = 0;
            for (auto* item : e->getChildWithTagNameIterator ("dict"))
            {
                if (threadShouldExit())
                    return;
                for (auto* trackId : item->getChildWithTagNameIterator ("integer"))
                {
                    if (threadShouldExit())
                        return;
                    sqlite_wrapper::Statement insert (*database,
                                                      "INSERT INTO PlaylistsTracks (trackitunesID, playlistitunesID, trackNo) VALUES (?,?,?);");
                    if (database->prepare (insert))
                    {
                        insert.bindInt (trackId->getAllSubText().getIntValue());
                        insert.bindInt (playlist.id);
                        insert.bindInt (++position);
                        insert.step();
                    }
                }
            }
        }
    }
}

bool ITunesParser::runArtworkPass()
{
    if (database == nullptr)
        return false;
    for (int first = 1; first <= trackCount; first += artworkBatch)
    {
        const auto held = database->lockConnection();
        if (! database->beginTransaction (false))
            return false;
        for (int id = first; id < first + artworkBatch && id <= trackCount; ++id)
        {
            if (threadShouldExit())
            {
                database->rollback();
                return false;
            }
            juce::String path;
            {
                sqlite_wrapper::Statement select (*database, "SELECT id,fullpath FROM Music WHERE id=" + juce::String (id));
                if (database->prepare (select) && select.step() && select.hasRow())
                    path = select.columnText();
            }
            if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
                continue;
            const auto picture = tracks::readArtworkFromFile (juce::File (path), {});
            if (! picture.isValid())
                continue;
            juce::Image thumbnail (juce::Image::RGB, 100, 100, true, juce::SoftwareImageType());
            {
                juce::Graphics g (thumbnail);
                g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
                g.drawImage (picture, 0, 0, 100, 100, 0, 0, picture.getWidth(), picture.getHeight());
            }
            juce::MemoryOutputStream png;
            juce::PNGImageFormat format;
            if (! format.writeImageToStream (thumbnail, png))
                continue;
            sqlite_wrapper::Statement update (*database, "UPDATE Music SET artwork=? WHERE id=" + juce::String (id));
            if (database->prepare (update) && update.bindBlob (png.getData(), (int) png.getDataSize()))
                update.step();
        }
        database->commit();
    }
    if (server != nullptr)
        server->notifyITunesArtworksDone();
    writeToConsole ("\n>> Parsing iTunes artworks : ended !\n");
    return true;
}
} // namespace druvo
