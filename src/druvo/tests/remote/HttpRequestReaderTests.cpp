// The remote server's request reader: the requests a tablet and other local
// programs really send are read as they stand; what is not a well-formed
// HTTP/1.x request is refused from its bytes, before any text is made of it,
// and the server answers it "400 Bad Request", closes and goes on.
#include <druvo/remote/druvo_HttpServer.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>

namespace
{
using druvo::HttpRequestReader;
using druvo::HttpServerRequest;
using State = HttpRequestReader::State;

std::string bytes (const char* text, size_t size) { return std::string (text, size); }

/** A POST as the tablet's HTTP stack sends it: its usual headers and the percent-encoded document. */
std::string devicePost (const std::string& body)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:1077\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\nContent-Length: "
           + std::to_string (body.size()) + "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n" + body;
}

std::string deviceGet (const std::string& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:1077\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n\r\n";
}

const std::string notification = "%3CNolva_Collection%3E%3CRequest_ID%3E1%3C%2FRequest_ID%3E%3CQuery_type%3Enotification"
                                 "%3C%2FQuery_type%3E%3CNotification%3Eitunes%3C%2FNotification%3E%3C%2FNolva_Collection%3E";

std::string headerLines (int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "X-Line-" + std::to_string (i) + ": " + std::to_string (i) + "\r\n";
    return out;
}

/** The first of the random 4,096-byte requests that damaged the heap of the
    server that cut its request line with the framework's tokenizer. */
std::string randomRequestThatDamagedTheHeap()
{
    juce::MemoryBlock block;
    EXPECT_TRUE (tandro::test::testDataFolder().getChildFile ("remote/random-request-4096.bin").loadFileAsData (block));
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

struct ReaderCase
{
    std::string request;
    State state;
    const char* status; // of a refused request
    const char* target; // of a complete one
    bool post;
    const char* body;
};

std::vector<ReaderCase> readerCases()
{
    const auto refused = [] (std::string r, const char* status = "400 Bad Request")
    { return ReaderCase { std::move (r), State::refused, status, "", false, "" }; };
    const auto get = [] (std::string r, const char* target) { return ReaderCase { std::move (r), State::complete, "", target, false, "" }; };
    const auto post = [] (std::string r, const char* body) { return ReaderCase { std::move (r), State::complete, "", "/", true, body }; };
    return {
        // What the device sends.
        post (devicePost (notification), notification.c_str()),
        get (deviceGet ("/home/dj/Music/track1.wav"), "/home/dj/Music/track1.wav"),
        get (deviceGet ("/home/dj/Music/Caf%C3%A9%20del%20Mar.mp3?x=1"), "/home/dj/Music/Caf%C3%A9%20del%20Mar.mp3?x=1"),
        get (deviceGet ("/%2500"), "/%2500"), // a percent sign and two zeros, no NUL
        // Other clients' ways: line feeds alone, HTTP/1.0, any case, a quoted target, UTF-8 in a header value.
        post ("post / HTTP/1.0\ncontent-length:   5\n\nhello", "hello"),
        get ("GET \"/a b.mp3\" HTTP/1.1\r\n\r\n", "\"/a b.mp3\""),
        get ("GET /x HTTP/1.1\r\nUser-Agent: Nolva/2 (iPad; Ger\xc3\xa4t \xe2\x82\xac \xf0\x9f\x8e\xa7)\r\n\r\n", "/x"),
        get ("GET /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "/x"), // a body without POST is not read
        post ("POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab", "ab"),
        post ("POST / HTTP/1.1\r\nContent-Length: 6\r\n\r\nt\xc3\xa9t\xc3\xa9", "t\xc3\xa9t\xc3\xa9"),
        // The bounds themselves.
        get ("GET /" + std::string (4096 - 15, 'a') + " HTTP/1.1\r\n\r\n", nullptr), // 4,096 bytes before the line feed
        get ("GET /h HTTP/1.1\r\n" + headerLines (256) + "\r\n", "/h"),

        // The input that showed the heap damage, and its heart: a lone
        // continuation byte that the framework reads as a blank, behind
        // others it steps back over.
        refused (randomRequestThatDamagedTheHeap()),
        refused ("\x80\xa0 HTTP/1.1\r\n\r\n"),
        refused ("GET /\x80\x80\x80\xa0\x80 HTTP/1.1\r\n\r\n"),
        refused ("GET /\xc9\r\n\r\n"), // a lead byte that the line end cuts
        refused ("GET /\"\xa2\x80\x80\xa2 HTTP/1.1\r\n\r\n"),
        // The request line: printable ASCII, three tokens, HTTP/1.x.
        refused (bytes ("GET /a\0b HTTP/1.1\r\n\r\n", 21)),
        refused ("GET /\x7f HTTP/1.1\r\n\r\n"),
        refused ("GET /caf\xc3\xa9 HTTP/1.1\r\n\r\n"),
        refused ("GET /a\rb HTTP/1.1\r\n\r\n"),
        refused ("GET /a\x1b[2J HTTP/1.1\r\n\r\n"),
        refused ("GET /a HTTP/2.0\r\n\r\n"),
        refused ("GET /a HTTP/1.10\r\n\r\n"),
        refused ("GET /a http/1.1\r\n\r\n"),
        refused ("GET /a\r\n\r\n"),
        refused ("GET /a HTTP/1.1 more\r\n\r\n"),
        refused ("GET \"/a HTTP/1.1\r\n\r\n"),
        refused ("G(T /a HTTP/1.1\r\n\r\n"),
        refused ("\r\n"),
        refused ("\r\nGET /a HTTP/1.1\r\n\r\n"),
        // A NUL after percent-decoding the target, however it is written.
        refused ("GET /home/dj/Music/track1.wav%00.txt HTTP/1.1\r\n\r\n"),
        refused ("GET /etc/passwd%00/home/dj/Music/track1.wav HTTP/1.1\r\n\r\n"),
        refused ("GET /a%zzb HTTP/1.1\r\n\r\n"),
        // Header names and values.
        refused ("GET /a HTTP/1.1\r\nBad Name: x\r\n\r\n"),
        refused ("GET /a HTTP/1.1\r\nName\x80: x\r\n\r\n"),
        refused ("GET /a HTTP/1.1\r\n: x\r\n\r\n"),
        refused ("GET /a HTTP/1.1\r\nno colon\r\n\r\n"),
        refused ("GET /a HTTP/1.1\r\nA: b\r\n  folded\r\n\r\n"),
        refused (bytes ("GET /a HTTP/1.1\r\nA: b\0c\r\n\r\n", 27)),
        refused ("GET /a HTTP/1.1\r\nA: b\x01\r\n\r\n"),
        refused ("GET /a HTTP/1.1\r\nA: b\x7f\r\n\r\n"),
        refused ("GET /a HTTP/1.1\r\nA: b\rc\r\n\r\n"),
        refused ("GET /a HTTP/1.1\r\nA: \xa0\r\n\r\n"),      // a stray continuation byte
        refused ("GET /a HTTP/1.1\r\nA: \xc0\xa0\r\n\r\n"),  // a longer form than needed
        refused ("GET /a HTTP/1.1\r\nA: \xed\xa0\x80\r\n\r\n"), // a surrogate
        refused ("GET /a HTTP/1.1\r\nA: \xf4\x90\x80\x80\r\n\r\n"), // above U+10FFFF
        refused ("GET /a HTTP/1.1\r\nA: \xe2\x82\r\n\r\n"),  // cut short
        refused ("GET /a HTTP/1.1\r\nA: \xff\r\n\r\n"),
        // Lengths.
        refused ("POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello"),
        refused ("POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n"),
        refused ("POST / HTTP/1.1\r\nContent-Length: 5x\r\n\r\nhello"),
        refused ("POST / HTTP/1.1\r\nContent-Length:\r\n\r\n"),
        refused ("POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc"),
        refused ("POST / HTTP/1.1\r\n\r\nabc", "411 Length Required"),
        refused ("POST / HTTP/1.1\r\nContent-Length: 2097152\r\n\r\n", "413 Payload Too Large"),
        refused ("POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", "413 Payload Too Large"),
        // Bodies decoded as text.
        refused ("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\na\xa0z"),
        refused (bytes ("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\na\0z", 41)),
        refused ("POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xc3("),
        // Past the bounds.
        refused ("GET /" + std::string (4096 - 14, 'a') + " HTTP/1.1\r\n\r\n"),
        refused ("GET /a HTTP/1.1\r\nX: " + std::string (5000, 'x') + "\r\n\r\n"),
        refused (std::string (65536, 'A')),
        refused ("GET /h HTTP/1.1\r\n" + headerLines (257) + "\r\n"),
    };
}

/** The request given all at once, then byte by byte: a peer's bytes come in any pieces. */
TEST (HttpRequestReader, HostileRequestsAreRefusedAndTheDevicesAreRead)
{
    const druvo::HttpRequestLimits limits;
    const auto cases = readerCases();
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        for (const bool byteByByte : { false, true })
        {
            HttpRequestReader reader (limits);
            if (byteByByte)
                for (size_t i = 0; i < c.request.size() && reader.getState() == State::reading; ++i)
                    reader.feed (c.request.data() + i, 1);
            else
                reader.feed (c.request.data(), c.request.size());
            reader.endOfInput();
            ASSERT_EQ (reader.getState(), c.state) << "byte by byte " << byteByByte << ": " << reader.getReason();
            if (c.state == State::refused)
            {
                EXPECT_STREQ (reader.getRefusal(), c.status);
                EXPECT_STRNE (reader.getReason(), "");
                continue;
            }
            if (c.target != nullptr)
            {
                EXPECT_EQ (reader.getTarget(), c.target);
            }
            EXPECT_EQ (reader.isPost(), c.post);
            EXPECT_EQ (reader.getBody(), c.body);
            EXPECT_EQ (reader.getContentLength(), c.post ? (int64_t) reader.getBody().size() : -1);
        }
    }
}

TEST (HttpRequestReader, APeerThatGoesSilentIsAnsweredWithWhatCame)
{
    const druvo::HttpRequestLimits limits;
    const struct
    {
        const char* request;
        State state;
        const char* target;
        const char* body;
    } cases[] = {
        { "GET /cut HTTP/1.1\r\nA: b\r\n", State::complete, "/cut", "" },
        { "GET /cut HTTP/1.1", State::complete, "/cut", "" },
        { "GET /cut HTTP/1.1\r\nA: b", State::complete, "/cut", "" },
        { "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", State::complete, "/", "abc" },
        // What came must still be well-formed.
        { "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nab\xc3", State::refused, nullptr, nullptr },
        { "GET /cut HTTP/1.1\r\nA: \xa0", State::refused, nullptr, nullptr },
        { "GET /cut", State::refused, nullptr, nullptr },
        { "", State::refused, nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        HttpRequestReader reader (limits);
        EXPECT_EQ (reader.feed (c.request, std::strlen (c.request)), State::reading);
        EXPECT_EQ (reader.endOfInput(), c.state);
        if (c.state == State::complete)
        {
            EXPECT_EQ (reader.getTarget(), c.target);
            EXPECT_EQ (reader.getBody(), c.body);
        }
    }
}

TEST (HttpRequestReader, WellFormedUtf8IsTheStandardsOwn)
{
    const struct
    {
        std::string text;
        bool wellFormed;
    } cases[] = {
        { "", true }, { "plain ascii", true }, { "\xc3\xa9", true }, { "\xe2\x82\xac", true }, { "\xf0\x9f\x8e\xa7", true },
        { "\xf4\x8f\xbf\xbf", true }, { "\xed\x9f\xbf", true }, { "\xee\x80\x80", true }, { bytes ("a\0b", 3), true },
        { "\x80", false }, { "\xa0", false }, { "\xbf", false }, { "\xc0\x80", false }, { "\xc1\xbf", false },
        { "\xe0\x80\x80", false }, { "\xe0\x9f\xbf", false }, { "\xf0\x8f\xbf\xbf", false }, { "\xed\xa0\x80", false },
        { "\xed\xbf\xbf", false }, { "\xf4\x90\x80\x80", false }, { "\xf5\x80\x80\x80", false }, { "\xf8\x88\x80\x80\x80", false },
        { "\xff", false }, { "\xfe", false }, { "\xc3", false }, { "\xe2\x82", false }, { "\xf0\x9f\x8e", false },
        { "\xc3(", false }, { "\xe2(\xa1", false }, { "a\xc3\xa9\x80", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (HttpServerRequest::isWellFormedUtf8 (c.text.data(), c.text.size()), c.wellFormed);
    }
}

TEST (HttpRequestReader, PercentDecodingKeepsItsNuls)
{
    const struct
    {
        const char* in;
        std::string out;
    } cases[] = {
        { "a%20b", "a b" }, { "%2F%2e%2E", "/.." }, { "x%00y", bytes ("x\0y", 3) }, { "x%zzy", bytes ("x\0y", 3) },
        { "x%4", "x%4" }, { "50%", "50%" }, { "%", "%" }, { "%%41", bytes ("\0" "1", 2) }, { "%2500", "%00" }, { "1+2", "1+2" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (HttpServerRequest::percentDecodeBytes (c.in), c.out);
    }
}

/** A refused request never reaches the handler, whatever its bytes; the
    answer is the refusal's, written to the request's output. */
TEST (HttpRequestReader, RandomAndMutatedRequestsAreAnsweredWithoutTheHandlerSeeingTheirBytes)
{
    struct Recorder final : druvo::HttpServer
    {
        ~Recorder() override { stop(); }
        void handleRequest (HttpServerRequest& request) override
        {
            ++handled;
            // Each text the handler gets is one the framework can step through.
            for (const auto* text : { &request.line, &request.target, &request.body })
            {
                const auto* raw = text->toRawUTF8();
                EXPECT_TRUE (HttpServerRequest::isWellFormedUtf8 (raw, std::strlen (raw)));
            }
            juce::StringArray tokens;
            tokens.addTokens (request.line, " \t", "\"");
            tokens.removeEmptyStrings();
            EXPECT_EQ (tokens.size(), 3) << request.line;
            request.setResponseText ("handled");
        }
        int handled = 0;
    } server;

    std::mt19937 random (1077);
    const std::string seeds[] = { devicePost (notification), deviceGet ("/home/dj/Music/track1.wav") };
    int refused = 0;
    for (int input = 0; input < 3000; ++input)
    {
        std::string request;
        if (input % 2 == 0)
        {
            request.resize (1 + random() % 8192);
            for (auto& b : request)
                b = (char) (random() & 0xff);
        }
        else
        {
            request = seeds[(size_t) input / 2 % 2];
            for (int flips = 1 + (int) (random() % 4); flips > 0; --flips)
                request[random() % request.size()] = (char) (random() & 0xff);
        }
        HttpServerRequest r;
        juce::MemoryOutputStream answer;
        r.parse (request.data(), request.size(), "test", server.limits);
        r.output = &answer;
        const int before = server.handled;
        server.answer (r);
        r.writeResponse();
        const auto text = answer.toString();
        if (r.refusal.isNotEmpty())
        {
            ++refused;
            EXPECT_EQ (server.handled, before);
            EXPECT_TRUE (text.startsWith ("HTTP/1.1 " + r.refusal + "\n")) << text;
        }
        else
            EXPECT_TRUE (text.startsWith ("HTTP/1.1 202 OK\n") && text.endsWith ("\n\nhandled")) << text;
    }
    // Every random input is refused; some mutated ones are still well-formed.
    EXPECT_GE (refused, 1500);
    EXPECT_GT (server.handled, 0);
}
} // namespace
