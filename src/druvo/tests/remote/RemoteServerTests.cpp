// The remote device's HTTP server and request protocol over 127.0.0.1: the
// framing of requests and answers, the limits a peer meets, and how request
// documents are read into the query state and dispatched.
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/remote/druvo_DruvoHttpServer.h>
#include <druvo/remote/druvo_HttpServer.h>
#include <stuff/stuff_Query.h>

#include "CaseTable.h"
#include "ScopedEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace
{
using druvo::DruvoHttpServer;
using druvo::HttpServer;
using druvo::HttpServerRequest;

/** A port of the loop-back address that nothing listens on now, as the
    system hands one out. Test programs run side by side on one machine, so
    any number a test picks itself may be another's. */
int freeLoopBackPort()
{
    juce::StreamingSocket probe;
    return probe.createListener (0, "127.0.0.1") ? probe.getBoundPort() : -1;
}

/** Tells the server a free port, as the program tells it its own, and starts
    it; another one when that was taken between the look and the start. */
bool startOnAFreePort (HttpServer& server)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        server.setPort (freeLoopBackPort());
        if (server.start())
            return true;
    }
    return false;
}

/** Echoes what it was given. */
class RemoteEchoServer final : public HttpServer
{
public:
    ~RemoteEchoServer() override { stop(); }

    void handleRequest (HttpServerRequest& request) override
    {
        ++handled;
        if (delayMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
        if (request.target.startsWith ("/file:"))
        {
            request.content = request.target.fromFirstOccurrenceOf ("/file:", false, false);
            request.serveFile = true;
            return;
        }
        request.setResponseText ((request.isPost ? juce::String ("POST ") : juce::String ("GET ")) + request.target + " "
                                 + juce::String (request.contentLength) + " [" + request.body + "]");
    }

    std::atomic<int> handled { 0 };
    int delayMs = 0;
};

/** Sends the bytes, reads the got until the server closes. */
std::string talkHttp (int port, const std::string& bytes, int closeAfterMs = 5000)
{
    juce::StreamingSocket socket;
    if (! socket.connect ("127.0.0.1", port, 2000))
        return "<no connection>";
    if (! bytes.empty())
        socket.write (bytes.data(), (int) bytes.size());
    std::string got;
    char buffer[4096];
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) closeAfterMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (socket.waitUntilReady (true, 100) != 1)
            continue;
        const int n = socket.read (buffer, sizeof (buffer), false);
        if (n <= 0)
            break;
        got.append (buffer, (size_t) n);
    }
    return got;
}

std::string httpBody (const std::string& got)
{
    const auto at = got.find ("\n\n");
    return at == std::string::npos ? std::string() : got.substr (at + 2);
}

struct ServedEcho
{
    RemoteEchoServer server;
    int port = -1;
    ServedEcho()
    {
        EXPECT_TRUE (startOnAFreePort (server));
        port = server.getPort();
    }
};
} // namespace

TEST (HttpServer, RequestLinesAndLengthsAreReadAsTheyStand)
{
    ServedEcho s;
    const struct
    {
        const char* request;
        const char* body;
    } cases[] = {
        { "GET /a%20b.mp3?x=1 HTTP/1.1\r\n\r\n", "GET /a%20b.mp3?x=1 -1 []" },
        { "POST /x HTTP/1.1\r\ncontent-length: 5\r\n\r\nhello", "POST /x 5 [hello]" },
        // The number after the colon, whatever the blanks.
        { "POST /x HTTP/1.1\r\nContent-Length:12\r\n\r\nhello world!", "POST /x 12 [hello world!]" },
        { "post /y HTTP/1.1\nCONTENT-LENGTH:   3\n\nabcdef", "POST /y 3 [abc]" },
        // A body without POST is not read.
        { "PUT /z HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "GET /z -1 []" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (httpBody (talkHttp (s.port, c.request)), c.body) << c.request;
}

TEST (HttpServer, TextAnswersCarryTheirHeadersInOrder)
{
    ServedEcho s;
    const auto got = talkHttp (s.port, "POST /t HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    juce::StringArray lines;
    lines.addLines (juce::String (got));
    ASSERT_GE (lines.size(), 7);
    EXPECT_EQ (lines[0], "HTTP/1.1 202 OK");
    EXPECT_TRUE (lines[1].startsWith ("Date: ") && lines[1].endsWith (" GMT")) << lines[1];
    EXPECT_EQ (lines[2], "Server: test");
    EXPECT_EQ (lines[3], "Connection: close");
    EXPECT_EQ (lines[4], "Content-Type: text/html; charset=UTF-8");
    EXPECT_EQ (lines[5], "Content-Length: " + juce::String ((int) httpBody (got).size()));
    EXPECT_EQ (got.find ('\r'), std::string::npos);
    EXPECT_EQ (HttpServerRequest::httpDate (0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

TEST (HttpServer, FilesAreSentWithTheirTypeOrNotFound)
{
    ServedEcho s;
    const auto folder = juce::File::createTempFile ("http");
    folder.createDirectory();
    const auto file = folder.getChildFile ("song.html");
    file.replaceWithText ("<p>hi</p>");
    auto got = talkHttp (s.port, "GET /file:" + file.getFullPathName().toStdString() + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ (got.rfind ("HTTP/1.1 202 Accepted\n", 0), 0u) << got;
    EXPECT_NE (got.find ("X-Pad: avoid browser bug\n"), std::string::npos);
    EXPECT_NE (got.find ("Content-Type: text/html\n"), std::string::npos);
    EXPECT_EQ (httpBody (got), "<p>hi</p>");
    // No FIFO, device or kernel entry is ever opened: each is not found, at once.
    const auto fifo = folder.getChildFile ("pipe.mp3").getFullPathName();
    EXPECT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0);
    for (const auto& missing : { folder.getChildFile ("gone.mp3").getFullPathName(), folder.getFullPathName(), fifo,
                                 juce::String ("/dev/zero"), juce::String ("/proc/self/mem"), juce::String ("/proc/self/environ") })
    {
        got = talkHttp (s.port, "GET /file:" + missing.toStdString() + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ (got.rfind ("HTTP/1.1 404 Not Found\n", 0), 0u) << got;
        EXPECT_EQ (httpBody (got), "File not found");
    }
    folder.deleteRecursively();

    const struct
    {
        const char* path;
        const char* type;
    } types[] = { { "a.mp3", "audio/mpeg" }, { "a.MP3", "" }, { "cover.jpg", "image/jpeg" }, { "x.png", "image/png" },
                  { "x.bmp", "image/bmp" }, { "index.htm", "text/html" }, { "notmp3", "audio/mpeg" }, { "a.wav", "" } };
    for (const auto& t : types)
        EXPECT_EQ (HttpServerRequest::mimeTypeOf (t.path), t.type) << t.path;
}

TEST (HttpServer, OversizedAndBrokenRequestsAreRefusedUnread)
{
    ServedEcho s;
    s.server.limits.requestMs = 1500;
    s.server.limits.byteWaitMs = 1000;
    const struct
    {
        std::string request;
        const char* status;
    } cases[] = {
        { "POST /x HTTP/1.1\r\nContent-Length: 2097152\r\n\r\n", "HTTP/1.1 413 Payload Too Large" },
        { "POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", "HTTP/1.1 413 Payload Too Large" },
        { "POST /x HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400 Bad Request" },
        { "POST /x HTTP/1.1\r\nContent-Length: none\r\n\r\n", "HTTP/1.1 400 Bad Request" },
        { "POST /x HTTP/1.1\r\n\r\n", "HTTP/1.1 411 Length Required" },
        { "\r\n", "HTTP/1.1 400 Bad Request" },
    };
    for (const auto& c : cases)
    {
        const auto got = talkHttp (s.port, c.request);
        EXPECT_EQ (got.rfind (c.status, 0), 0u) << c.request << " gave " << got;
    }
    EXPECT_EQ (s.server.handled.load(), 0);

    // Headers dripped a byte at a time never end within the request's time.
    {
        juce::StreamingSocket slow;
        ASSERT_TRUE (slow.connect ("127.0.0.1", s.port, 2000));
        const std::string head = "GET /slow HTTP/1.1\r\nX-Long: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        std::string got;
        for (size_t i = 0; i < head.size() && got.empty(); ++i)
        {
            slow.write (&head[i], 1);
            if (slow.waitUntilReady (true, 100) == 1)
            {
                char buffer[512];
                const int n = slow.read (buffer, sizeof (buffer), false);
                got.assign (buffer, (size_t) juce::jmax (0, n));
            }
        }
        EXPECT_EQ (got.rfind ("HTTP/1.1 408 Request Timeout", 0), 0u) << got;
    }
    EXPECT_EQ (s.server.handled.load(), 0);
    // A silence inside the headers ends them: the request is handled with what came.
    EXPECT_EQ (httpBody (talkHttp (s.port, "GET /cut HTTP/1.1\r\nA: b\r\n")), "GET /cut -1 []");
    s.server.handled = 0;
    // The server goes on answering.
    EXPECT_EQ (httpBody (talkHttp (s.port, "GET /ok HTTP/1.1\r\n\r\n")), "GET /ok -1 []");
}

// What is not a well-formed request is answered "400 Bad Request" unhandled,
// the connection is closed (its answer read whole, however much the peer
// sent after it), and the next request is answered.
TEST (HttpServer, MalformedRequestsAreRefusedClosedAndTheServerGoesOn)
{
    ServedEcho s;
    juce::MemoryBlock random;
    ASSERT_TRUE (tandro::test::testDataFolder().getChildFile ("remote/random-request-4096.bin").loadFileAsData (random));
    std::string junk (65536, '\0');
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = (char) ((i * 7919u + 13u) % 251u);
    const std::string cases[] = {
        std::string (static_cast<const char*> (random.getData()), random.getSize()),
        junk,
        std::string (200000, 'A'),
        "\x80\xa0 HTTP/1.1\r\n\r\n",
        "GET /a%00.mp3 HTTP/1.1\r\n\r\n",
        "GET /a HTTP/1.1\r\nA: \xc0\xa0\r\n\r\n",
        "GET /a HTTP/1.1\r\n" + std::string (300, 'x') + ": y\r\n" + std::string (300 * 10, 'z'),
        "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\na\xa0z",
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto got = talkHttp (s.port, c);
        EXPECT_EQ (got.rfind ("HTTP/1.1 400 Bad Request\n", 0), 0u) << got.substr (0, 80);
        EXPECT_EQ (httpBody (got), "<error>Bad Request</error>");
    }
    EXPECT_EQ (s.server.handled.load(), 0);
    EXPECT_EQ (httpBody (talkHttp (s.port, "GET /after HTTP/1.1\r\n\r\n")), "GET /after -1 []");
}

TEST (HttpServer, ASilentClientIsClosedAndAThousandConnectionsDoNotStopIt)
{
    ServedEcho s;
    s.server.limits.firstDataMs = 300;
    EXPECT_EQ (talkHttp (s.port, {}, 3000), "");
    // A burst of connections that send nothing: at most maxJobs are served at once, the rest closed.
    for (int batch = 0; batch < 10; ++batch)
    {
        std::vector<std::unique_ptr<juce::StreamingSocket>> idle;
        for (int i = 0; i < 100; ++i)
        {
            auto socket = std::make_unique<juce::StreamingSocket>();
            if (socket->connect ("127.0.0.1", s.port, 1000))
                idle.push_back (std::move (socket));
        }
    }
    // Answered again once the burst has drained (within seconds).
    bool answered = false;
    for (int attempt = 0; attempt < 100 && ! answered; ++attempt)
    {
        answered = httpBody (talkHttp (s.port, "GET /after HTTP/1.1\r\n\r\n", 2000)) == "GET /after -1 []";
        if (! answered)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    EXPECT_TRUE (answered);
}

TEST (HttpServer, ThePortIsFreeAfterStop)
{
    RemoteEchoServer first;
    ASSERT_TRUE (startOnAFreePort (first));
    const int port = first.getPort();
    RemoteEchoServer second;
    second.setPort (port);
    EXPECT_FALSE (second.start()); // in use
    first.stop();
    EXPECT_FALSE (first.isRunning());
    EXPECT_TRUE (second.start());
    EXPECT_EQ (httpBody (talkHttp (port, "GET /again HTTP/1.1\r\n\r\n")), "GET /again -1 []");
}

TEST (HttpServer, ListensOnlyOnTheLoopBackAddress)
{
    ServedEcho s;
    juce::StreamingSocket other;
    const auto addresses = juce::IPAddress::getAllAddresses();
    for (const auto& a : addresses)
    {
        if (a != juce::IPAddress::local() && ! a.isIPv6)
        {
            EXPECT_FALSE (other.connect (a.toString(), s.port, 500)) << a.toString();
        }
    }
}

//==============================================================================
TEST (DruvoHttpServer, PercentDecodingAndTextHelpers)
{
    const struct
    {
        const char* in;
        const char* out;
    } decodes[] = {
        { "a%20b", "a b" }, { "C%3A%5CMusic%5Ca.mp3", "C:\\Music\\a.mp3" }, { "1+2", "1+2" },
        { "50%", "50%" }, { "x%4", "x%4" }, { "cut%zzhere", "cut" }, { "%C3%A9t%C3%A9", "\xc3\xa9t\xc3\xa9" },
    };
    for (const auto& d : decodes)
        EXPECT_EQ (DruvoHttpServer::percentDecode (d.in), juce::String::fromUTF8 (d.out)) << d.in;
    EXPECT_EQ (DruvoHttpServer::percentDecode ("%E9"), juce::String::charToString (0xe9)); // not UTF-8: Latin-1
    // Forms the framework's strings would misread are not UTF-8 either: a
    // lone continuation byte, a longer form than needed, a surrogate.
    const struct
    {
        const char* in;
        std::vector<juce::juce_wchar> latin1;
    } notUtf8[] = {
        { "%80%A0", { 0x80, 0xa0 } }, { "%C0%A0", { 0xc0, 0xa0 } }, { "a%ED%A0%80", { 'a', 0xed, 0xa0, 0x80 } },
    };
    for (const auto& d : notUtf8)
    {
        TANDRO_TRACE_ROW (notUtf8, d);
        juce::String expected;
        for (const auto c : d.latin1)
            expected += juce::String::charToString (c);
        EXPECT_EQ (DruvoHttpServer::percentDecode (d.in), expected);
    }

    juce::String text ("a&b&&c");
    DruvoHttpServer::replaceAll (text, "&", "&amp;");
    EXPECT_EQ (text, "a&amp;b&amp;&amp;c");

    juce::StringArray words;
    EXPECT_EQ (DruvoHttpServer::splitString ("deep  house", " ", false, words), 2);
    EXPECT_EQ (words, juce::StringArray ({ "deep", "house" }));
    words.clear();
    EXPECT_EQ (DruvoHttpServer::splitString ("one", " ", false, words), 0);
    EXPECT_TRUE (words.isEmpty());
    EXPECT_EQ (DruvoHttpServer::encodeBase64 ("any carnal pleas", 16), "YW55IGNhcm5hbCBwbGVhcw==");
    // Every remainder of three, and a thumbnail's worth of every byte value, as the framework writes them.
    juce::Random random (17);
    for (const size_t size : std::initializer_list<size_t> { 0, 1, 2, 3, 4, 5, 11407 })
    {
        juce::MemoryBlock bytes (size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) random.nextInt (256);
        EXPECT_EQ (DruvoHttpServer::encodeBase64 (bytes.getData(), size), juce::Base64::toBase64 (bytes.getData(), size)) << size;
        std::string appended ("x");
        DruvoHttpServer::appendBase64 (appended, bytes.getData(), size);
        EXPECT_EQ (juce::String (appended), "x" + juce::Base64::toBase64 (bytes.getData(), size)) << size;
    }
    EXPECT_EQ (DruvoHttpServer::integerOf ("-12x"), -12);
    EXPECT_EQ (DruvoHttpServer::integerOf ("x12"), 0);
    EXPECT_EQ (DruvoHttpServer::integerOf ("99999999999"), 2147483647);
}

TEST (DruvoHttpServer, DocumentsFillTheQueryState)
{
    DruvoHttpServer server;
    const auto doc = [] (const juce::String& inside) { return "<Nolva_Collection>" + inside + "</Nolva_Collection>"; };

    ASSERT_TRUE (server.parseRequest (doc ("<Query_type>loadA</Query_type><Track_ID>12</Track_ID>")));
    EXPECT_EQ (server.getQueryState().loadTrackId, 12);
    // Track_ID before the query type is not read.
    ASSERT_TRUE (server.parseRequest (doc ("<Track_ID>40</Track_ID><Query_type>loadA</Query_type>")));
    EXPECT_EQ (server.getQueryState().loadTrackId, 12);

    const struct
    {
        const char* criteria;
        int count;
    } counts[] = {
        { "<Criteria name='1'>genre</Criteria><Criteria name='2'></Criteria>", 1 },
        { "<Criteria name='1'>genre</Criteria><Criteria name='2'>artist</Criteria><Criteria name='3'>album</Criteria>", 3 },
        // Counting is closed by name 3 and stays closed (a name 1 opens it).
        { "<Criteria name='2'>artist</Criteria>", 3 },
    };
    for (const auto& c : counts)
    {
        ASSERT_TRUE (server.parseRequest (doc (juce::String ("<Query_type>criteria</Query_type>") + c.criteria)));
        EXPECT_EQ (server.getQueryState().criteriaCount, c.count) << c.criteria;
    }

    ASSERT_TRUE (server.parseRequest (doc ("<Query_type>full</Query_type><Tab>itunes</Tab><Search>deep  house</Search>"
                                           "<Level value='Unknown Artist'>3</Level>")));
    auto st = server.getQueryState();
    EXPECT_FALSE (st.useCollection);
    EXPECT_TRUE (st.isFullList);
    EXPECT_EQ (st.searchWords, juce::StringArray ({ "deep", "house" }));
    EXPECT_EQ (st.level, 3);
    EXPECT_EQ (st.criteriaValues[1], "");
    ASSERT_TRUE (server.parseRequest (doc ("<Query_type>partial</Query_type><Tab>collection</Tab>")));
    st = server.getQueryState();
    EXPECT_EQ (st.searchWords, juce::StringArray ({ "" }));
    EXPECT_TRUE (st.useCollection);

    // Not well-formed: false and nothing changes; another root: read, nothing changes.
    EXPECT_FALSE (server.parseRequest ("<Nolva_Collection><Tab>x</Nolva_Collection>"));
    EXPECT_FALSE (server.parseRequest (""));
    EXPECT_FALSE (server.parseRequest ("<!DOCTYPE a [<!ENTITY e 'x'>]><Nolva_Collection/>"));
    EXPECT_TRUE (server.parseRequest ("<Other><Query_type>loadB</Query_type></Other>"));
    EXPECT_EQ (server.getQueryState().tab, "collection");
    EXPECT_FALSE (server.getQueryState().isLoadB);
}

namespace
{
/** The protocol server on a port, asked as the device asks. */
struct RemoteProtocol
{
    DruvoHttpServer server;
    int port = -1;
    RemoteProtocol()
    {
        DruvoHttpServer::setParseErrorsPrinted (false);
        EXPECT_TRUE (startOnAFreePort (server));
        port = server.getPort();
    }
    ~RemoteProtocol() { DruvoHttpServer::setParseErrorsPrinted (true); }

    std::string post (const juce::String& document)
    {
        const auto body = juce::URL::addEscapeChars (document, true).toStdString();
        return httpBody (talkHttp (port, "POST / HTTP/1.1\r\nContent-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body));
    }
};
} // namespace

TEST (DruvoHttpServer, WithoutACollectionEveryRequestGetsTheEmptyAnswer)
{
    RemoteProtocol p;
    EXPECT_EQ (p.post ("<Nolva_Collection><Query_type>notification</Query_type><Notification>itunes</Notification></Nolva_Collection>"), "");
    EXPECT_EQ (p.post ("<Nolva_Collection><Query_type>loadA</Query_type><Track_ID>1</Track_ID></Nolva_Collection>"), "");
    EXPECT_TRUE (p.server.takePendingAction().empty());
    EXPECT_EQ (httpBody (talkHttp (p.port, "GET /etc/passwd HTTP/1.1\r\n\r\n")), "");
    EXPECT_EQ (httpBody (talkHttp (p.port, "GET /.. HTTP/1.1\r\n\r\n")), "");
}


namespace
{
/** A collection of two tracks in the program's collection port. */
struct RemoteServedCollection
{
    druvo::test::ScopedEngine engine;
    juce::TemporaryFile folderFile;
    juce::File folder { folderFile.getFile() };
    core::Ref<tracks_db::Collection> collection;
    juce::File first, second;

    RemoteServedCollection()
    {
        folder.createDirectory();
        tracks_db::initialise();
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        first = folder.getChildFile ("one.mp3");
        second = folder.getChildFile ("two & <3.wav");
        first.replaceWithText ("first track's bytes");
        second.replaceWithText ("second");
        auto& db = collection->getCollectionRepository()->getDatabase();
        for (const auto& f : { first, second, folder })
        {
            sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, fullpath, fileName) VALUES (?, ?, ?)");
            EXPECT_TRUE (db.prepare (insert));
            insert.bindText (f.getFileNameWithoutExtension());
            insert.bindText (f.getFullPathName());
            insert.bindText (f.getFileName());
            EXPECT_TRUE (insert.step());
        }
        druvo::getCollectionPort().setReference (collection);
    }

    ~RemoteServedCollection()
    {
        druvo::getCollectionPort().setReference (nullptr);
        tandro::test::runPendingMessages();
        collection->close();
        collection = nullptr;
        folder.deleteRecursively();
    }

    int idOf (const juce::File& f)
    {
        auto& db = collection->getCollectionRepository()->getDatabase();
        sqlite_wrapper::Statement select (db, "SELECT id FROM Music WHERE fullpath=?");
        if (! db.prepare (select) || ! select.bindText (f.getFullPathName()) || ! select.step())
            return -1;
        return select.firstColumnInt();
    }
};

juce::String remoteDocument (const juce::String& inside) { return "<Nolva_Collection>" + inside + "</Nolva_Collection>"; }

std::vector<uint64_t> selectedIds (const stuff::Uri& uri)
{
    std::vector<uint64_t> out;
    if (auto* q = dynamic_cast<const stuff::IdSelectionQuery*> (uri.getQuery()))
        for (const auto& id : q->getIds().getIds())
            out.push_back (id.get());
    return out;
}
} // namespace

TEST (DruvoHttpServer, ServesTheCollectionsFilesAndQueuesItsLoads)
{
    RemoteServedCollection c;
    RemoteProtocol p;
    p.server.openDatabase();
    ASSERT_TRUE (p.server.isCollectionAvailable());
    ASSERT_NE (p.server.getSmartlistsNode(), nullptr);
    EXPECT_EQ (p.server.getSmartlistsNode()->getName(), "Smartlists");

    // GET: a stored path that names a file, and nothing else.
    const auto get = [&] (const std::string& target) { return talkHttp (p.port, "GET " + target + " HTTP/1.1\r\n\r\n"); };
    const auto path = juce::URL::addEscapeChars (c.first.getFullPathName(), false).toStdString();
    auto got = get (path);
    EXPECT_EQ (got.rfind ("HTTP/1.1 202 Accepted\n", 0), 0u) << got;
    EXPECT_EQ (httpBody (got), "first track's bytes");
    EXPECT_EQ (httpBody (get ("/" + path)), "first track's bytes");
    const std::vector<std::string> refused { "/etc/passwd", "/..", "/%2E%2E/etc/passwd",
                                             juce::URL::addEscapeChars (c.folder.getFullPathName(), false).toStdString() };
    for (const auto& target : refused)
    {
        got = get (target);
        EXPECT_EQ (got.rfind ("HTTP/1.1 202 OK\n", 0), 0u) << target;
        EXPECT_EQ (httpBody (got), "") << target;
    }

    EXPECT_EQ (p.post (remoteDocument ("<Query_type>notification</Query_type><Notification>itunes</Notification>")),
               "<answer_itunes>NO</answer_itunes>");
    EXPECT_EQ (p.post (remoteDocument ("<Query_type>notification</Query_type><Notification>other</Notification>")), "");
    EXPECT_EQ (p.post ("<Nolva_Collection><Query_type>loadA"), "<error>Parsing</error>");
    EXPECT_EQ (p.post ("not xml at all"), "<error>Parsing</error>");
    EXPECT_EQ (httpBody (talkHttp (p.port, "POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\n%")), "<error>Parsing</error>");
    // A Tab of the mirror before the mirror exists.
    EXPECT_EQ (p.post (remoteDocument ("<Query_type>full</Query_type><Tab>itunes</Tab>")), "<error>iTunesDB</error>");
    // Names with "&" and "<3" parse (the collection Tab without a search builds no list).
    EXPECT_EQ (p.post (remoteDocument ("<Query_type>full</Query_type><Tab>collection</Tab><Playlist>R&B <3</Playlist>")),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection>\n     <total>0</total>\n</collection>");
    EXPECT_EQ (p.server.getQueryState().playlistName, "R&B <3");

    const int one = c.idOf (c.first), two = c.idOf (c.second);
    EXPECT_EQ (p.post (remoteDocument ("<Query_type>loadA</Query_type><Track_ID>" + juce::String (two) + "</Track_ID>")), "");
    EXPECT_EQ (p.post (remoteDocument ("<Query_type>loadB</Query_type><Track_ID>" + juce::String (one) + "</Track_ID>")), "");
    // Another root queues nothing (it would repeat the last load).
    EXPECT_EQ (p.post ("<Other/>"), "");
    EXPECT_EQ (p.post (remoteDocument ("<Query_type>preview</Query_type><Track_ID>" + juce::String (one) + "</Track_ID>")), "");
    EXPECT_EQ (p.post (remoteDocument ("<Query_type>preview</Query_type><Action>pause</Action>")), "");
    auto actions = p.server.takePendingAction();
    ASSERT_EQ (actions.size(), 4u);
    EXPECT_EQ (actions[0].kind, 0);
    EXPECT_EQ (actions[0].uri.getRoot(), c.collection->getDatabaseKey());
    EXPECT_EQ (actions[0].uri.getPath().toString(), "/Music");
    EXPECT_EQ (selectedIds (actions[0].uri), std::vector<uint64_t> { (uint64_t) two });
    EXPECT_EQ (actions[1].kind, 1);
    EXPECT_EQ (selectedIds (actions[1].uri), std::vector<uint64_t> { (uint64_t) one });
    EXPECT_EQ (actions[2].kind, 2);
    EXPECT_EQ (selectedIds (actions[2].uri), std::vector<uint64_t> { (uint64_t) one });
    EXPECT_TRUE (actions[3].uri.isNull());
    EXPECT_TRUE (p.server.takePendingAction().empty());

    // Another Tab: the load names no repository.
    p.post (remoteDocument ("<Query_type>full</Query_type><Tab>collection_playlists</Tab>"));
    p.post (remoteDocument ("<Query_type>loadA</Query_type><Track_ID>3</Track_ID>"));
    actions = p.server.takePendingAction();
    ASSERT_EQ (actions.size(), 1u);
    EXPECT_EQ (actions[0].uri.getRoot().getScheme(), "");

    // The collection goes: requests get the empty got and no file.
    p.server.setCollectionAvailable (false);
    EXPECT_EQ (httpBody (get (path)), "");
    EXPECT_EQ (p.post (remoteDocument ("<Query_type>notification</Query_type><Notification>itunes</Notification>")), "");
}

// Stored tracks that a hostile library put into the collection: a path that
// leaves its folder through "..", a FIFO, a link to one, devices and kernel
// entries. None is served; a link to a stored file's real place is.
TEST (DruvoHttpServer, StoredPathsThatAreNoFilesOrLeaveThroughDotsAreRefused)
{
    RemoteServedCollection c;
    const auto privateFile = c.folder.getChildFile ("private.txt");
    ASSERT_TRUE (privateFile.replaceWithText ("not for the remote"));
    ASSERT_TRUE (c.folder.getChildFile ("Music").createDirectory());
    const auto fifo = c.folder.getChildFile ("Music/pipe.mp3").getFullPathName();
    ASSERT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0);
    const auto linkToFifo = c.folder.getChildFile ("Music/link.mp3").getFullPathName();
    ASSERT_EQ (::symlink (fifo.toRawUTF8(), linkToFifo.toRawUTF8()), 0);
    const auto linkToFirst = c.folder.getChildFile ("Music/first.mp3").getFullPathName();
    ASSERT_EQ (::symlink (c.first.getFullPathName().toRawUTF8(), linkToFirst.toRawUTF8()), 0);
    const juce::String dotted = c.folder.getFullPathName() + "/Music/../private.txt";
    const juce::String refused[] = { dotted, c.folder.getFullPathName() + "/Music/./pipe.mp3", fifo, linkToFifo, "/dev/zero", "/dev/stdin",
                                     "/proc/self/mem", "/proc/self/environ" };
    auto& db = c.collection->getCollectionRepository()->getDatabase();
    for (const auto& path : refused)
    {
        sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, fullpath, fileName) VALUES ('x', ?, 'x')");
        ASSERT_TRUE (db.prepare (insert));
        insert.bindText (path);
        ASSERT_TRUE (insert.step()) << path;
    }
    {
        sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, fullpath, fileName) VALUES ('x', ?, 'x')");
        ASSERT_TRUE (db.prepare (insert));
        insert.bindText (linkToFirst);
        ASSERT_TRUE (insert.step());
    }
    RemoteProtocol p;
    p.server.openDatabase();
    ASSERT_TRUE (p.server.isCollectionAvailable());
    const auto get = [&] (const juce::String& path)
    { return talkHttp (p.port, "GET " + juce::URL::addEscapeChars (path, false).toStdString() + " HTTP/1.1\r\n\r\n", 3000); };
    for (const auto& path : refused)
    {
        SCOPED_TRACE (path.toStdString());
        const auto got = get (path);
        EXPECT_EQ (got.rfind ("HTTP/1.1 202 OK\n", 0), 0u) << got;
        EXPECT_EQ (httpBody (got), "");
    }
    EXPECT_EQ (httpBody (get (linkToFirst)), "first track's bytes");
}

TEST (DruvoHttpServer, RequestsFromManyThreadsWhileTheCollectionIsRebound)
{
    RemoteServedCollection c;
    RemoteProtocol p;
    p.server.openDatabase();
    const auto path = juce::URL::addEscapeChars (c.first.getFullPathName(), false).toStdString();
    std::atomic<int> loads { 0 };
    std::vector<std::thread> clients;
    for (int t = 0; t < 6; ++t)
        clients.emplace_back ([&, t] {
            for (int i = 0; i < 15; ++i)
            {
                if ((i + t) % 2 == 0)
                {
                    talkHttp (p.port, "GET " + path + " HTTP/1.1\r\n\r\n");
                }
                else if (p.post (remoteDocument ("<Query_type>loadA</Query_type><Track_ID>1</Track_ID>")).empty())
                {
                    ++loads;
                }
            }
        });
    size_t taken = 0;
    for (int i = 0; i < 40; ++i)
    {
        if (i % 10 == 5)
            p.server.openDatabase();
        taken += p.server.takePendingAction().size();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    for (auto& t : clients)
        t.join();
    taken += p.server.takePendingAction().size();
    EXPECT_GT (taken, 0u);
    EXPECT_LE (taken, (size_t) loads.load());
}

// A target whose decoding holds a NUL names no file: it is refused, never cut
// at the NUL and served as the track named before it.
TEST (DruvoHttpServer, ATargetWithANulIsABadRequestAndServesNothing)
{
    RemoteServedCollection c;
    RemoteProtocol p;
    p.server.openDatabase();
    const auto path = juce::URL::addEscapeChars (c.first.getFullPathName(), false).toStdString();
    ASSERT_EQ (httpBody (talkHttp (p.port, "GET " + path + " HTTP/1.1\r\n\r\n")), "first track's bytes");
    for (const auto& suffix : { "%00", "%00.txt", "%00/../../etc/passwd", "%zz" })
    {
        SCOPED_TRACE (suffix);
        const auto got = talkHttp (p.port, "GET " + path + suffix + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ (got.rfind ("HTTP/1.1 400 Bad Request\n", 0), 0u) << got;
        EXPECT_EQ (got.find ("first track's bytes"), std::string::npos);
    }
}

#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/remote/druvo_WebCollection.h>

namespace
{
/** Records the loads it is asked for. */
struct RecordedLoad final : lube::Command
{
    RecordedLoad (juce::StringArray& l, const stuff::Uri& u, int d) : log (l), uri (u), deck (d) {}
    juce::String getName() const override { return "load"; }
    std::unique_ptr<lube::CommandResult> execute() override
    {
        juce::String ids;
        for (auto id : selectedIds (uri))
            ids << " " << juce::String ((juce::int64) id);
        log.add ("deck " + juce::String (deck) + ids);
        return nullptr;
    }
    juce::StringArray& log;
    stuff::Uri uri;
    int deck;
};
} // namespace

TEST (NolvaActionPerformer, LoadsGoThroughTheLoadRouteAndPreviewsIntoThePort)
{
    RemoteServedCollection c;
    tandro::test::TempFolder libraryFolder;
    nolva::Module module (libraryFolder.getFile());
    druvo::WebCollection web (&module);
    juce::StringArray loads;
    auto& hook = druvo::LoadInPlayerCommandFactory::getInstance();
    hook.setCreator ([&loads] (const stuff::Uri& uri, int deck, bool force, bool audio, bool video) -> std::unique_ptr<lube::Command> {
        EXPECT_FALSE (force);
        EXPECT_TRUE (audio && video);
        return std::make_unique<RecordedLoad> (loads, uri, deck);
    });
    // Without a server the performer finds nothing to do.
    EXPECT_TRUE (web.takePendingActions().empty());

    const int one = c.idOf (c.first), two = c.idOf (c.second);
    auto& performer = web.getActionPerformer();
    const auto music = [&] (int id) {
        return stuff::Uri (c.collection->getDatabaseKey(), stuff::Path ("/Music"),
                           new stuff::IdSelectionQuery (lube::IdSelection ({ lube::Id ((uint64_t) id) })));
    };
    performer.perform ({ 0, music (two) });
    performer.perform ({ 1, music (one) });
    ASSERT_EQ (loads.size(), 2);
    EXPECT_EQ (loads[0], "deck 0 " + juce::String (two));
    EXPECT_EQ (loads[1], "deck 1 " + juce::String (one));

    performer.perform ({ 2, music (one) });
    auto rows = web.previewPort.getReference();
    ASSERT_NE (rows, nullptr);
    EXPECT_EQ (rows->getSize().get(), 1);
    // "pause": no rows.
    performer.perform ({ 2, stuff::Uri() });
    EXPECT_EQ (web.previewPort.getReference(), nullptr);
    hook.setCreator (nullptr);
    performer.perform ({ 0, music (one) });
    EXPECT_EQ (loads.size(), 2);
}

#include <druvo/remote/druvo_RemoteServerStatus.h>

TEST (WebCollection, ServesFromConnectionToDisconnectionAndFollowsTheCollection)
{
    tandro::test::TempFolder libraryFolder;
    nolva::Module module (libraryFolder.getFile());
    druvo::WebCollection web (&module);
    // The program's own port is taken when the program runs: told a free one.
    EXPECT_EQ (web.getServerPort(), druvo::WebCollection::port);
    int port = -1;
    const auto notification = [&port] {
        const auto body = juce::URL::addEscapeChars (
            remoteDocument ("<Query_type>notification</Query_type><Notification>itunes</Notification>"), true).toStdString();
        return httpBody (talkHttp (port, "POST / HTTP/1.1\r\nContent-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body));
    };

    // Connected while no collection is open: served, but no document is answered.
    for (int attempt = 0; attempt < 20 && (attempt == 0 || ! web.isListening()); ++attempt)
    {
        web.setServerPort (freeLoopBackPort());
        web.remoteConnected();
    }
    ASSERT_NE (web.getServer(), nullptr);
    EXPECT_TRUE (web.isListening());
    port = web.getServer()->getPort();
    EXPECT_EQ (notification(), "");
    {
        RemoteServedCollection c;
        tandro::test::runPendingMessages();
        // The collection shows no iTunes library: there is none to mirror.
        EXPECT_EQ (notification(), "<answer_itunes>EMPTY</answer_itunes>");
        EXPECT_EQ (web.getServer()->getCollection().get(), c.collection.get());
    }
    // The collection went: empty answers again.
    tandro::test::runPendingMessages();
    EXPECT_EQ (notification(), "");
    web.remoteDisconnected();
    EXPECT_EQ (web.getServer(), nullptr);
    EXPECT_EQ (talkHttp (port, "GET / HTTP/1.1\r\n\r\n", 500), "<no connection>");
    // A second disconnection finds nothing to stop.
    web.remoteDisconnected();
}

TEST (WebCollection, APortInUseIsSaidAndLogged)
{
    tandro::test::TempFolder libraryFolder;
    nolva::Module module (libraryFolder.getFile());
    druvo::WebCollection web (&module);
    juce::StreamingSocket holder;
    ASSERT_TRUE (holder.createListener (0, "127.0.0.1"));
    const int port = holder.getBoundPort();
    web.setServerPort (port);
    web.remoteConnected();
    EXPECT_FALSE (web.isListening());
    EXPECT_TRUE (druvo::RemoteServerStatus::getProblem().contains (juce::String (port) + " is in use"))
        << druvo::RemoteServerStatus::getProblem();
    web.remoteDisconnected();
    EXPECT_EQ (druvo::RemoteServerStatus::getProblem(), "");
}
