// The remote device browsing a collection of 100,000 tracks (the first
// 2,000 with a cover): a two-word search list builds its table (goal: under
// 300 ms), the genre level and a genre's tracks (goal: under 150 ms each), a
// page of 20 tracks with their thumbnails (goal: under 10 ms); and an iTunes
// library of 20,000 tracks mirrored (goal: under 5 s). Times are reported in
// "msPerRequest" / "msPerMirror"; the page's own share in "msPerPage", and
// one cover's thumbnail alone.

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/remote/druvo_CoverThumbnails.h>
#include <druvo/remote/druvo_DruvoHttpServer.h>
#include <druvo/remote/druvo_ITunesParser.h>

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
using druvo::DruvoHttpServer;

juce::String ask (DruvoHttpServer& server, const juce::String& inside)
{
    druvo::HttpServerRequest request;
    request.isPost = true;
    request.body = juce::URL::addEscapeChars ("<Nolva_Collection>" + inside + "</Nolva_Collection>", true);
    server.handleRequest (request);
    return request.content;
}

/** A cover of its own for each track: a page's thumbnails are each made
    from a picture not met before, as a tablet paging through a collection
    finds them. */
juce::MemoryBlock coverPng (int track = 0)
{
    juce::Image image (juce::Image::RGB, 100, 100, true);
    juce::Random random (3 + track);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 2), (juce::uint8) (y * 2), (juce::uint8) random.nextInt (256)));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** One collection for all the benchmarks of a run. */
struct BigCollection
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TemporaryFile folderFile;
    juce::File folder { folderFile.getFile() };
    core::Ref<tracks_db::Collection> collection;
    std::unique_ptr<DruvoHttpServer> server;

    static constexpr int tracks = 100000, covered = 2000;

    BigCollection()
    {
        folder.createDirectory();
        tracks_db::initialise();
        collection = tracks_db::Collection::create (folder.getChildFile ("big.tandrodb"));
        auto& db = collection->getCollectionRepository()->getDatabase();
        static const char* const genres[] = { "House", "Deep House", "Techno", "Disco", "Funk", "Soul", "Jazz", "Ambient", "Trance", "Electro" };
        static const char* const words[] = { "deep", "night", "house", "city", "blue", "fire", "dream", "soul" };
        db.beginTransaction (false);
        for (int n = 1; n <= tracks; ++n)
        {
            sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, artist, album, genre, fullpath, fileName, bpm, duration, artwork) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            db.prepare (insert);
            insert.bindText (juce::String (words[n % 8]) + " " + words[(n / 8) % 8] + " " + juce::String (n));
            insert.bindText ("Artist " + juce::String (n % 3000));
            insert.bindText ("Album " + juce::String (n % 9000));
            insert.bindText (n % 50 == 0 ? juce::String() : juce::String (genres[n % 10]));
            insert.bindText ("/music/" + juce::String (n) + ".mp3");
            insert.bindText (juce::String (n) + ".mp3");
            insert.bindDouble (80.0 + (n % 900) / 10.0);
            insert.bindDouble (120.0 + n % 400);
            if (n <= covered)
            {
                const auto cover = coverPng (n);
                insert.bindBlob (cover.getData(), (int) cover.getSize());
            }
            else
                insert.bindNull();
            insert.step();
        }
        db.commit();
        druvo::getCollectionPort().setReference (collection);
        server = std::make_unique<DruvoHttpServer>();
        server->openDatabase();
    }

    ~BigCollection()
    {
        server->dropWorkingTables();
        server->setCollectionAvailable (false);
        server.reset();
        druvo::getCollectionPort().setReference (nullptr);
        collection->close();
        collection = nullptr;
        folder.deleteRecursively();
    }

    static BigCollection& get()
    {
        static BigCollection made;
        return made;
    }
};

template <typename Work>
void timeRequests (benchmark::State& state, Work&& work)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        work (state);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    state.counters["msPerRequest"] = benchmark::Counter (seconds * 1000.0 / (double) state.iterations());
}

void BM_RemoteTwoWordSearch (benchmark::State& state)
{
    auto& c = BigCollection::get();
    timeRequests (state, [&c] (benchmark::State&) {
        benchmark::DoNotOptimize (ask (*c.server, "<Query_type>full</Query_type><Tab>collection</Tab><Search>deep house</Search>"));
    });
}
BENCHMARK (BM_RemoteTwoWordSearch)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_RemoteGenreLevels (benchmark::State& state)
{
    auto& c = BigCollection::get();
    ask (*c.server, "<Query_type>criteria</Query_type><Criteria name='1'>genre</Criteria><Criteria name='2'>artist</Criteria>"
                    "<Criteria name='3'>album</Criteria>");
    const juce::String request = state.range (0) == 1 ? "<Query_type>full</Query_type><Tab>collection</Tab><Level value=''>1</Level>"
                                                      : "<Query_type>full</Query_type><Tab>collection</Tab><Level value='House'>2</Level>";
    timeRequests (state, [&] (benchmark::State&) { benchmark::DoNotOptimize (ask (*c.server, request)); });
}
BENCHMARK (BM_RemoteGenreLevels)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_RemoteTrackPageWithThumbnails (benchmark::State& state)
{
    auto& c = BigCollection::get();
    ask (*c.server, "<Query_type>setup</Query_type><File_Size>20</File_Size><Cell_Number>0</Cell_Number>");
    // A list whose first rows hold the covers, made before the pages are
    // timed: the 50 pages of 20 stay within them.
    ask (*c.server, "<Query_type>full</Query_type><Tab>collection</Tab><Search></Search><Sort order='asc'>id</Sort>");
    int offset = 0;
    double pageSeconds = 0.0;
    timeRequests (state, [&] (benchmark::State&) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (ask (*c.server, "<Query_type>offset</Query_type><Offset type='tracks'>" + juce::String (offset + 9) + "</Offset>"));
        pageSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        auto slots = juce::String();
        for (int i = 0; i < 20; ++i)
            slots << "<Artwork_Slot>" << offset + i << "</Artwork_Slot>";
        benchmark::DoNotOptimize (ask (*c.server, "<Query_type>artwork</Query_type>" + slots));
        offset += 20;
    });
    // Of which the page request (the thumbnails are made there).
    state.counters["msPerPage"] = benchmark::Counter (pageSeconds * 1000.0 / (double) state.iterations());
}
BENCHMARK (BM_RemoteTrackPageWithThumbnails)->Unit (benchmark::kMillisecond)->Iterations (50);

/** A 600 by 600 JPEG, as covers in tags mostly are. */
juce::MemoryBlock coverJpeg()
{
    juce::Image image (juce::Image::RGB, 600, 600, true);
    juce::Random random (3);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 255 / 600), (juce::uint8) (y * 255 / 600), (juce::uint8) (100 + random.nextInt (40))));
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** One cover made into a thumbnail, as a page does for each unsent row:
    0 the page benchmark's 100 by 100 PNG, 1 a 600 by 600 JPEG. */
void BM_RemoteThumbnailOfOneCover (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto cover = state.range (0) == 0 ? coverPng() : coverJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize (DruvoHttpServer::makeThumbnail (cover.getData(), cover.getSize()));
}
BENCHMARK (BM_RemoteThumbnailOfOneCover)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

/** A page's twenty covers, none met before, made side by side. */
void BM_RemoteThumbnailsOfAPage (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<juce::MemoryBlock> covers;
    for (int n = 0; n < 20 * 64; ++n)
        covers.push_back (coverPng (n));
    druvo::CoverThumbnails thumbnails ([] (const void* bytes, size_t size) { return DruvoHttpServer::makeThumbnail (bytes, size); },
                                       druvo::CoverThumbnails::defaultBudgetBytes, (int) state.range (0));
    size_t page = 0;
    for (auto _ : state)
    {
        // A list built anew holds other covers: the pages go round only after all were made once.
        if (page == 64)
        {
            state.PauseTiming();
            thumbnails.forgetAll();
            page = 0;
            state.ResumeTiming();
        }
        std::vector<juce::MemoryBlock> twenty (covers.begin() + (long) (page * 20), covers.begin() + (long) (page * 20 + 20));
        benchmark::DoNotOptimize (thumbnails.make (twenty));
        ++page;
    }
}
BENCHMARK (BM_RemoteThumbnailsOfAPage)->Arg (0)->Arg (3)->Unit (benchmark::kMillisecond)->UseRealTime();


void BM_ITunesMirror20000Tracks (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TemporaryFile folderFile;
    const auto folder = folderFile.getFile();
    folder.createDirectory();
    const auto library = folder.getChildFile ("Library.xml");
    {
        // A stream, not a text: appending to one text copies all of it each time.
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Tracks</key><dict>\n";
        for (int n = 1; n <= 20000; ++n)
            text << "<key>" << n << "</key><dict><key>Track ID</key><integer>" << n << "</integer><key>Name</key><string>Song " << n
                 << "</string><key>Artist</key><string>Artist " << n % 500 << "</string><key>Album</key><string>Album " << n % 2000
                 << "</string><key>Genre</key><string>Genre " << n % 20 << "</string><key>Total Time</key><integer>" << 200000 + n
                 << "</integer><key>BPM</key><integer>" << 90 + n % 60 << "</integer><key>Persistent ID</key><string>"
                 << juce::String::toHexString (n) << "</string><key>Location</key><string>file://localhost/nowhere/Song%20" << n
                 << ".mp3</string></dict>\n";
        text << "</dict><key>Playlists</key><array></array></dict></plist>";
        library.replaceWithData (text.getData(), text.getDataSize());
    }
    druvo::ITunesParser::setMirrorFolder (folder);
    double seconds = 0.0;
    for (auto _ : state)
    {
        sqlite_wrapper::Database mirror;
        DruvoHttpServer server;
        druvo::ITunesParser parser;
        parser.setLibraryPath (library.getFullPathName());
        parser.setServer (&server);
        parser.setDatabase (&mirror);
        const auto start = std::chrono::steady_clock::now();
        parser.startThread();
        parser.waitForThreadToExit (60000);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        {
            sqlite_wrapper::Statement count (mirror, "SELECT COUNT(*) FROM Music");
            if (mirror.prepare (count) && count.step() && count.hasRow())
                state.counters["tracksMirrored"] = count.firstColumnInt();
        }
        server.setITunesDatabase (nullptr, -1);
        mirror.close();
    }
    druvo::ITunesParser::setMirrorFolder ({});
    folder.deleteRecursively();
    state.counters["msPerMirror"] = benchmark::Counter (seconds * 1000.0 / (double) state.iterations());
}
BENCHMARK (BM_ITunesMirror20000Tracks)->Unit (benchmark::kMillisecond)->Iterations (2);
} // namespace
