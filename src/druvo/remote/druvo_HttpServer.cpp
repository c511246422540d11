#include <druvo/remote/druvo_HttpServer.h>

#include <core/core_RegularFile.h>

#include <sys/socket.h>

#include <cerrno>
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

/** The number after the colon of a header line; -1 without one. */
int64_t headerNumber (const juce::String& line)
{
    const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
    if (value.isEmpty())
        return -1;
    auto p = value.getCharPointer();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (! juce::CharacterFunctions::isDigit (*p))
        return -1;
    int64_t n = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        n = n * 10 + (int64_t) (*p - '0');
        if (n > (int64_t (1) << 40))
            break; // far beyond any limit: stays too large
        ++p;
    }
    return negative ? -n : n;
}

} // namespace

bool HttpServerRequest::namesRegularFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && core::isRegularFile (path);
}

//==============================================================================
void HttpServerRequest::parse (juce::StreamingSocket& socket, const juce::String& nameOfServer, const Limits& limits)
{
    *this = HttpServerRequest();
    serverName = nameOfServer;
    connection = &socket;
    deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, limits.requestMs);

    int lines = 0;
    bool lengthGiven = false;
    while (lines < limits.headerLines)
    {
        const bool whole = readLine (limits);
        if (timeIsUp())
        {
            refusal = "408 Request Timeout";
            return;
        }
        if (line.isEmpty())
            break;
        if (lines == 0)
        {
            juce::StringArray tokens;
            tokens.addTokens (line, " \t\r\n", "\"");
            tokens.removeEmptyStrings();
            target = tokens.size() > 1 ? tokens[1] : juce::String();
            isPost = line.startsWithIgnoreCase ("POST");
        }
        if (isPost && line.startsWithIgnoreCase ("Content-Length:"))
        {
            contentLength = headerNumber (line);
            lengthGiven = true;
        }
        ++lines;
        if (! whole && line.length() < limits.lineBytes)
            break; // the peer went silent inside the headers
    }
    if (lines == 0)
    {
        refusal = "400 Bad Request";
        return;
    }
    if (! isPost)
    {
        contentLength = -1;
        return;
    }
    // The body is only read once its length is known to be acceptable.
    if (! lengthGiven)
        refusal = "411 Length Required";
    else if (contentLength < 0)
        refusal = "400 Bad Request";
    else if (contentLength > limits.bodyBytes)
        refusal = "413 Payload Too Large";
    if (refusal.isNotEmpty())
        return;
    readBody (contentLength, limits);
    if (timeIsUp())
        refusal = "408 Request Timeout";
}

bool HttpServerRequest::timeIsUp() const { return msUntil (deadline) == 0; }

bool HttpServerRequest::readLine (const Limits& limits)
{
    line.clear();
    juce::MemoryOutputStream bytes;
    bool ended = false;
    for (int i = 0; i < limits.lineBytes; ++i)
    {
        const int wait = juce::jmin (limits.byteWaitMs, msUntil (deadline));
        if (wait <= 0 || connection->waitUntilReady (true, wait) != 1)
            break;
        char c = 0;
        if (connection->read (&c, 1, false) != 1)
            break;
        if (c == '\r')
            continue;
        if (c == '\n')
        {
            ended = true;
            break;
        }
        bytes.writeByte (c);
    }
    line = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getDataSize());
    return ended;
}

void HttpServerRequest::readBody (int64_t count, const Limits& limits)
{
    juce::MemoryBlock block;
    char buffer[4096];
    int64_t left = count;
    while (left > 0)
    {
        const int wait = juce::jmin (limits.byteWaitMs, msUntil (deadline));
        if (wait <= 0 || connection->waitUntilReady (true, wait) != 1)
            break;
        const int n = connection->read (buffer, (int) juce::jmin<int64_t> (left, (int64_t) sizeof (buffer)), false);
        if (n <= 0)
            break;
        block.append (buffer, (size_t) n);
        left -= n;
    }
    body = juce::String::fromUTF8 ((const char*) block.getData(), (int) block.getSize());
}

void HttpServerRequest::setResponseText (const juce::String& text)
{
    content = text;
    serveFile = false;
}

bool HttpServerRequest::writeBytes (const void* data, size_t size)
{
    if (connection == nullptr)
        return false;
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
        if (request.refusal.isNotEmpty())
        {
            request.status = request.refusal;
            request.setResponseText ("<error>" + request.refusal.fromFirstOccurrenceOf (" ", false, false) + "</error>");
        }
        else if (! threadShouldExit())
            server.handleRequest (request);
        request.writeResponse();
    }
    connection->close();
    finished = true;
}

//==============================================================================
HttpServer::HttpServer() : juce::Thread ("Juce HTTP server") {}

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
