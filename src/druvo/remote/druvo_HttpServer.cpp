#include <druvo/remote/druvo_HttpServer.h>

#include <core/core_RegularFile.h>

#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace druvo
{
namespace
{
constexpr const char* loopBackAddress = "127.0.0.1";

/** Milliseconds left until the deadline of the millisecond counter, at least 0. */
int msUntil (juce::uint32 deadline)
{
    const auto now = juce::Time::getMillisecondCounter();
    return now >= deadline ? 0 : (int) (deadline - now);
}

bool isTokenByte (unsigned char c)
{
    // The characters of an HTTP token (a method, a header name).
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr ("!#$%&'*+-.^_`|~", (int) c) != nullptr;
}

bool isBlank (unsigned char c) { return c == ' ' || c == '\t'; }

bool equalsIgnoringCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower ((unsigned char) a[i]) != std::tolower ((unsigned char) b[i]))
            return false;
    return true;
}

std::string_view trimBlanks (std::string_view text)
{
    while (! text.empty() && isBlank ((unsigned char) text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isBlank ((unsigned char) text.back()))
        text.remove_suffix (1);
    return text;
}

/** The tokens of a request line: split at blanks and tabs, a double-quoted
    part kept whole (with its quotes), empty tokens left out. */
std::vector<std::string_view> requestLineTokens (std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t from = 0;
    bool quoted = false;
    for (size_t i = 0; i <= line.size(); ++i)
    {
        const bool end = i == line.size();
        if (! end && line[i] == '"')
            quoted = ! quoted;
        if (end || (! quoted && isBlank ((unsigned char) line[i])))
        {
            if (i > from)
                tokens.push_back (line.substr (from, i - from));
            from = i + 1;
        }
    }
    return tokens;
}
} // namespace

bool HttpServerRequest::namesRegularFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && core::isRegularFile (path);
}

//==============================================================================
HttpRequestReader::HttpRequestReader (const HttpRequestLimits& l) : limits (l) {}

void HttpRequestReader::refuse (const char* status, const char* why)
{
    state = State::refused;
    refusal = status;
    reason = why;
}

HttpRequestReader::State HttpRequestReader::feed (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    size_t i = 0;
    while (i < size && state == State::reading)
    {
        if (inBody)
        {
            const auto take = (size_t) juce::jmin<int64_t> ((int64_t) (size - i), contentLength - (int64_t) body.size());
            body.append (bytes + i, take);
            i += take;
            if ((int64_t) body.size() == contentLength)
                endBody();
            continue;
        }
        const auto* lineFeed = static_cast<const char*> (std::memchr (bytes + i, '\n', size - i));
        const auto count = lineFeed != nullptr ? (size_t) (lineFeed - (bytes + i)) : size - i;
        // Refused before it is copied: a peer's endless line costs nothing.
        if (pending.size() + count > (size_t) juce::jmax (0, limits.lineBytes))
        {
            refuse ("400 Bad Request", "a line longer than the limit");
            break;
        }
        pending.append (bytes + i, count);
        i += count;
        if (lineFeed != nullptr)
        {
            ++i;
            endLine();
        }
    }
    return state;
}

HttpRequestReader::State HttpRequestReader::endOfInput()
{
    if (state != State::reading)
        return state;
    if (inBody)
        endBody();
    else
    {
        if (! pending.empty())
            endLine();
        if (state == State::reading)
        {
            if (! haveRequestLine)
                refuse ("400 Bad Request", "no request line");
            else
                endHeaders();
        }
    }
    return state;
}

void HttpRequestReader::endLine()
{
    std::string_view text (pending);
    if (! text.empty() && text.back() == '\r')
        text.remove_suffix (1);
    if (text.empty())
    {
        if (! haveRequestLine)
            refuse ("400 Bad Request", "no request line");
        else
            endHeaders();
    }
    else if (! haveRequestLine)
        readRequestLine (text);
    else
        readHeaderLine (text);
    pending.clear();
}

void HttpRequestReader::readRequestLine (std::string_view text)
{
    for (const char c : text)
        if (((unsigned char) c < 0x20 && c != '\t') || (unsigned char) c > 0x7e)
            return refuse ("400 Bad Request", "a control byte or a byte above 0x7E in the request line");
    const auto tokens = requestLineTokens (text);
    if (tokens.size() != 3)
        return refuse ("400 Bad Request", "a request line that is not a method, a target and a version");
    for (const char c : tokens[0])
        if (! isTokenByte ((unsigned char) c))
            return refuse ("400 Bad Request", "a method that is not a token");
    const auto version = tokens[2];
    if (version.size() != 8 || version.substr (0, 7) != "HTTP/1." || ! std::isdigit ((unsigned char) version[7]))
        return refuse ("400 Bad Request", "a version other than HTTP/1.x");
    // The handlers read the path from the target's decoding: a NUL in it
    // would cut the path short of what the peer asked for.
    if (HttpServerRequest::percentDecodeBytes (tokens[1]).find ('\0') != std::string::npos)
        return refuse ("400 Bad Request", "a NUL in the decoded target");
    requestLine.assign (text);
    target.assign (tokens[1]);
    post = equalsIgnoringCase (tokens[0], "POST");
    haveRequestLine = true;
}

void HttpRequestReader::readHeaderLine (std::string_view text)
{
    if (++headers > limits.headerLines)
        return refuse ("400 Bad Request", "more header lines than the limit");
    // A line folded onto the one before is obsolete and ambiguous.
    if (isBlank ((unsigned char) text.front()))
        return refuse ("400 Bad Request", "a folded header line");
    const auto colon = text.find (':');
    if (colon == std::string_view::npos || colon == 0)
        return refuse ("400 Bad Request", "a header line without a name and a colon");
    const auto name = text.substr (0, colon);
    for (const char c : name)
        if (! isTokenByte ((unsigned char) c))
            return refuse ("400 Bad Request", "a header name that is not a token");
    const auto value = trimBlanks (text.substr (colon + 1));
    bool wide = false;
    for (const char c : value)
    {
        const auto b = (unsigned char) c;
        if ((b < 0x20 && b != '\t') || b == 0x7f)
            return refuse ("400 Bad Request", "a control byte in a header value");
        wide = wide || b > 0x7f;
    }
    if (wide && ! HttpServerRequest::isWellFormedUtf8 (value.data(), value.size()))
        return refuse ("400 Bad Request", "a header value that is not UTF-8");
    if (! equalsIgnoringCase (name, "Content-Length"))
        return;
    if (value.empty())
        return refuse ("400 Bad Request", "an empty Content-Length");
    int64_t n = 0;
    for (const char c : value)
    {
        if (! std::isdigit ((unsigned char) c))
            return refuse ("400 Bad Request", "a Content-Length that is not a number");
        // Far beyond any limit: it stays too large.
        if (n <= (int64_t (1) << 40))
            n = n * 10 + (c - '0');
    }
    if (contentLength >= 0 && contentLength != n)
        return refuse ("400 Bad Request", "two Content-Lengths that differ");
    contentLength = n;
}

void HttpRequestReader::endHeaders()
{
    if (! post)
    {
        state = State::complete;
        return;
    }
    // The body is only read once its length is known to be acceptable.
    if (contentLength < 0)
        return refuse ("411 Length Required", "a POST without a length");
    if (contentLength > limits.bodyBytes)
        return refuse ("413 Payload Too Large", "a body above the limit");
    body.reserve ((size_t) contentLength);
    inBody = true;
    if (contentLength == 0)
        endBody();
}

void HttpRequestReader::endBody()
{
    inBody = false;
    if (body.find ('\0') != std::string::npos)
        return refuse ("400 Bad Request", "a NUL in the body");
    if (! HttpServerRequest::isWellFormedUtf8 (body.data(), body.size()))
        return refuse ("400 Bad Request", "a body that is not UTF-8");
    state = State::complete;
}

//==============================================================================
int HttpServerRequest::hexDigitValue (char c) noexcept
{
    return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c);
}

std::string HttpServerRequest::percentDecodeBytes (std::string_view text)
{
    std::string out;
    out.reserve (text.size());
    const auto n = text.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (text[i] == '%' && i + 2 < n)
        {
            const int high = hexDigitValue (text[i + 1]), low = hexDigitValue (text[i + 2]);
            out.push_back (high >= 0 && low >= 0 ? (char) (high * 16 + low) : '\0');
            i += 2;
        }
        else
            out.push_back (text[i]);
    }
    return out;
}

bool HttpServerRequest::isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    const auto* b = static_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size)
    {
        const unsigned c = b[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned lowest = 0x80, highest = 0xbf; // the second byte's range
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1;
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            if (c == 0xe0)
                lowest = 0xa0; // no longer form than needed
            else if (c == 0xed)
                highest = 0x9f; // no surrogates
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            if (c == 0xf0)
                lowest = 0x90;
            else if (c == 0xf4)
                highest = 0x8f; // nothing above U+10FFFF
        }
        else
            return false;
        if (size - i <= extra)
            return false;
        if (b[i + 1] < lowest || b[i + 1] > highest)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((b[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

//==============================================================================
void HttpServerRequest::takeFrom (const HttpRequestReader& reader)
{
    if (reader.getState() == HttpRequestReader::State::refused)
    {
        refusal = reader.getRefusal();
        return;
    }
    // Text is made only of what the reader found well-formed.
    const auto& l = reader.getRequestLine();
    line = juce::String::fromUTF8 (l.data(), (int) l.size());
    const auto& t = reader.getTarget();
    target = juce::String::fromUTF8 (t.data(), (int) t.size());
    isPost = reader.isPost();
    contentLength = reader.getContentLength();
    const auto& b = reader.getBody();
    body = juce::String::fromUTF8 (b.data(), (int) b.size());
}

void HttpServerRequest::parse (juce::StreamingSocket& socket, const juce::String& nameOfServer, const Limits& limits)
{
    *this = HttpServerRequest();
    serverName = nameOfServer;
    connection = &socket;
    deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, limits.requestMs);

    HttpRequestReader reader (limits);
    char buffer[4096];
    while (reader.getState() == HttpRequestReader::State::reading)
    {
        const int wait = juce::jmin (limits.byteWaitMs, msUntil (deadline));
        const bool ready = wait > 0 && connection->waitUntilReady (true, wait) == 1;
        if (timeIsUp())
        {
            refusal = "408 Request Timeout";
            return;
        }
        const int n = ready ? connection->read (buffer, (int) sizeof (buffer), false) : 0;
        // A peer that went silent (or closed) is answered with what came.
        if (n <= 0)
            reader.endOfInput();
        else
            reader.feed (buffer, (size_t) n);
    }
    takeFrom (reader);
}

void HttpServerRequest::parse (const void* bytes, size_t size, const juce::String& nameOfServer, const Limits& limits)
{
    *this = HttpServerRequest();
    serverName = nameOfServer;
    HttpRequestReader reader (limits);
    reader.feed (bytes, size);
    reader.endOfInput();
    takeFrom (reader);
}

bool HttpServerRequest::timeIsUp() const { return msUntil (deadline) == 0; }

void HttpServerRequest::setResponseText (const juce::String& text)
{
    content = text;
    serveFile = false;
}

bool HttpServerRequest::writeBytes (const void* data, size_t size)
{
    if (connection == nullptr)
        return output != nullptr && output->write (data, size);
    const int handle = connection->getRawSocketHandle();
    auto* p = static_cast<const char*> (data);
    while (size > 0)
    {
        if (connection->waitUntilReady (false, 1000) != 1)
            return false;
        // A peer that went away must not end the program with SIGPIPE.
        const auto n = ::send (handle, p, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= (size_t) n;
    }
    return true;
}

juce::String HttpServerRequest::httpDate (std::time_t seconds)
{
    std::tm t {};
    gmtime_r (&seconds, &t);
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    char text[64];
    std::snprintf (text, sizeof (text), "%s, %02d %s %04d %02d:%02d:%02d GMT", days[t.tm_wday % 7], t.tm_mday,
                   months[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

juce::String HttpServerRequest::mimeTypeOf (const juce::String& path)
{
    if (path.endsWith ("mp3"))
        return "audio/mpeg";
    if (path.endsWith ("jpg"))
        return "image/jpeg";
    if (path.endsWith ("png"))
        return "image/png";
    if (path.endsWith ("bmp"))
        return "image/bmp";
    if (path.endsWith ("htm") || path.endsWith ("html"))
        return "text/html";
    return {};
}

void HttpServerRequest::writeResponse()
{
    const auto date = httpDate (std::time (nullptr));
    if (! serveFile)
    {
        const auto bytes = content.toUTF8();
        const auto size = bytes.sizeInBytes() - 1;
        juce::String head;
        head << "HTTP/1.1 " << status << "\n"
             << "Date: " << date << "\n"
             << "Server: " << serverName << "\n"
             << "Connection: close\n"
             << "Content-Type: " << contentType << "; charset=" << charset << "\n"
             << "Content-Length: " << (juce::int64) size << "\n\n";
        const auto headBytes = head.toUTF8();
        if (writeBytes (headBytes.getAddress(), headBytes.sizeInBytes() - 1))
            writeBytes (bytes.getAddress(), size);
        return;
    }

    // Opened through the one door for files: a path that became a FIFO or
    // a device since it was looked up is not served.
    std::unique_ptr<juce::InputStream> in;
    if (juce::File::isAbsolutePath (content))
        in = core::openRegularFileStream (juce::File (content));
    juce::String errorText;
    if (in != nullptr)
        status = "202 Accepted";
    else
    {
        status = "404 Not Found";
        errorText = "File not found";
    }
    const auto type = mimeTypeOf (content);
    const auto length = in != nullptr ? in->getTotalLength() : (juce::int64) errorText.getNumBytesAsUTF8();
    juce::String head;
    head << "HTTP/1.1 " << status << "\n"
         << "Date: " << date << "\n"
         << "Server: " << serverName << "\n"
         << "Connection: close\n"
         << "X-Pad: avoid browser bug\n";
    if (type.isNotEmpty())
        head << "Content-Type: " << type << "\n";
    head << "Content-Length: " << length << "\n\n";
    const auto headBytes = head.toUTF8();
    if (! writeBytes (headBytes.getAddress(), headBytes.sizeInBytes() - 1))
        return;
    if (in == nullptr)
    {
        writeBytes (errorText.toRawUTF8(), (size_t) errorText.getNumBytesAsUTF8());
        return;
    }
    char buffer[8192];
    juce::int64 left = length;
    while (left > 0)
    {
        const int n = in->read (buffer, (int) juce::jmin<juce::int64> (left, (juce::int64) sizeof (buffer)));
        if (n <= 0 || ! writeBytes (buffer, (size_t) n))
            break;
        left -= n;
    }
}

//==============================================================================
HttpServerRequestJob::HttpServerRequestJob (HttpServer& s, std::unique_ptr<juce::StreamingSocket> c)
    : juce::Thread ("Juce HTTP server request job"), server (s), connection (std::move (c))
{
}

HttpServerRequestJob::~HttpServerRequestJob()
{
    stopThread (-1);
}

void HttpServerRequestJob::run()
{
    const auto& limits = server.limits;
    if (connection->waitUntilReady (true, limits.firstDataMs) == 1 && ! threadShouldExit())
    {
        HttpServerRequest request;
        request.parse (*connection, "test", limits);
        if (request.refusal.isNotEmpty() || ! threadShouldExit())
            server.answer (request);
        request.writeResponse();
        lingerBeforeClose (*connection);
    }
    connection->close();
    finished = true;
}

void HttpServerRequestJob::lingerBeforeClose (juce::StreamingSocket& socket)
{
    // A peer still sending (a refused request's rest, a body beyond its
    // length) would have the close reset the connection, and with it the
    // answer it has not read yet. The answer is ended instead, and what the
    // peer sends meanwhile dropped, until it closes or for a second at most.
    ::shutdown (socket.getRawSocketHandle(), SHUT_WR);
    const auto until = juce::Time::getMillisecondCounter() + 1000;
    char buffer[4096];
    size_t dropped = 0;
    while (dropped < (size_t (1) << 20) && ! threadShouldExit())
    {
        const int wait = msUntil (until);
        if (wait <= 0 || socket.waitUntilReady (true, wait) != 1)
            break;
        const int n = socket.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            break;
        dropped += (size_t) n;
    }
}

//==============================================================================
HttpServer::HttpServer() : juce::Thread ("Juce HTTP server") {}

void HttpServer::answer (HttpServerRequest& request)
{
    if (request.refusal.isEmpty())
    {
        handleRequest (request);
        return;
    }
    request.status = request.refusal;
    request.setResponseText ("<error>" + request.refusal.fromFirstOccurrenceOf (" ", false, false) + "</error>");
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::start()
{
    if (running)
        stop();
    auto socket = std::make_unique<juce::StreamingSocket>();
    // Only this computer's programs reach the port: the remote library relays the device.
    if (port <= 0 || port > 65535 || ! socket->createListener (port, loopBackAddress))
        return false;
    listener = std::move (socket);
    running = true;
    startThread();
    return true;
}

void HttpServer::stop()
{
    signalThreadShouldExit();
    stopThread (4000);
    running = false;
    if (listener != nullptr)
        listener->close();
    listener.reset();
    reapJobs (true);
}

void HttpServer::reapJobs (bool all)
{
    if (all)
        for (auto& job : jobs)
            job->signalThreadShouldExit();
    jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [all] (const auto& job) { return all || job->isFinished(); }),
                jobs.end());
}

void HttpServer::run()
{
    while (! threadShouldExit())
    {
        reapJobs (false);
        if (listener == nullptr)
            return;
        const int ready = listener->waitUntilReady (true, 100);
        if (ready < 0)
            return;
        if (ready == 0 || threadShouldExit())
            continue;
        std::unique_ptr<juce::StreamingSocket> connection (listener->waitForNextConnection());
        if (connection == nullptr)
            continue;
        if ((int) jobs.size() >= maxJobs)
        {
            reapJobs (false);
            if ((int) jobs.size() >= maxJobs)
                continue; // closed unread: the busy jobs keep their turn
        }
        auto job = std::make_unique<HttpServerRequestJob> (*this, std::move (connection));
        job->startThread();
        jobs.push_back (std::move (job));
    }
}
} // namespace druvo
