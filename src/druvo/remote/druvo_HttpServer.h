#pragma once

// A small HTTP/1.1 server for the remote device: one accept thread on a TCP
// port of the loop-back address, one job thread per connection, one request
// per connection, answered by a subclass with a text or a file. Everything a
// peer sends is bounded: the wait for the first byte, each header line, the
// number of lines, the body, the whole request's time and the number of
// connections served at once. What a peer sends is checked as bytes before
// any text is made of it: the framework's strings step through malformed
// UTF-8 inconsistently (a lone continuation byte reads as a blank, a step
// back passes over up to four of them), and a token cut from such a line
// could end before it began. Threads: start and stop on the owner's thread;
// handleRequest on the job threads, several at a time.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace druvo
{
class HttpServer;

/** What a peer may send. */
struct HttpRequestLimits
{
    int firstDataMs = 2000;
    int byteWaitMs = 1000;
    /** The bytes of one line before its line feed (a carriage return included). */
    int lineBytes = 4096;
    /** The header lines after the request line. */
    int headerLines = 256;
    int64_t bodyBytes = int64_t (1) << 20;
    int requestMs = 10000;
};

/** Reads one HTTP/1.x request from its bytes as they come, and refuses it at
    the first thing that is not well-formed: a request line that is not three
    tokens of printable ASCII (a method, a target, "HTTP/1." and a digit), a
    header name that is not a token, a header value with a control byte or
    bytes that are not UTF-8, a line longer than the limit, more header lines
    than the limit, a Content-Length that is not a number (or two that
    differ), a target whose percent-decoding holds a NUL, a body that is not
    UTF-8 or holds a NUL. Lines end with a line feed, a carriage return
    before it is dropped. Bytes after the request are not looked at. */
class HttpRequestReader
{
public:
    enum class State { reading, complete, refused };

    explicit HttpRequestReader (const HttpRequestLimits& limits);

    /** Takes the next bytes the peer sent. */
    State feed (const void* data, size_t size);
    /** The peer sent nothing more (it went silent or closed): a line under
        way ends the headers and a shorter body is taken as it came, as long
        as what came is well-formed. */
    State endOfInput();
    State getState() const noexcept { return state; }

    /** The status of a refused request: "400 Bad Request", "411 Length
        Required" (a POST without a length) or "413 Payload Too Large". */
    const char* getRefusal() const noexcept { return refusal; }
    /** Why it was refused, for the log and the tests. */
    const char* getReason() const noexcept { return reason; }

    /** Printable ASCII once the request line was read. */
    const std::string& getRequestLine() const noexcept { return requestLine; }
    const std::string& getTarget() const noexcept { return target; }
    bool isPost() const noexcept { return post; }
    /** Of a POST; -1 for any other request. */
    int64_t getContentLength() const noexcept { return post ? contentLength : -1; }
    /** UTF-8 without NUL once complete. */
    const std::string& getBody() const noexcept { return body; }
    int getHeaderCount() const noexcept { return headers; }

private:
    void refuse (const char* status, const char* why);
    void endLine();
    void readRequestLine (std::string_view text);
    void readHeaderLine (std::string_view text);
    void endHeaders();
    void endBody();

    HttpRequestLimits limits;
    State state = State::reading;
    const char* refusal = "";
    const char* reason = "";
    std::string pending, requestLine, target, body;
    bool post = false, haveRequestLine = false, inBody = false;
    int headers = 0;
    int64_t contentLength = -1;
};

/** One request and its answer, on the stack of its job. */
struct HttpServerRequest
{
    using Limits = HttpRequestLimits;

    juce::String line;
    juce::String target;
    bool isPost = false;
    int64_t contentLength = -1;
    juce::String body;
    juce::String status { "202 OK" };
    juce::String contentType { "text/html" };
    juce::String charset { "UTF-8" };
    juce::String content;
    bool serveFile = false;
    juce::String serverName { "test" };
    juce::StreamingSocket* connection = nullptr;

    /** Empty while the request is one the handler may see; otherwise the
        status the server answers it with itself: "413 Payload Too Large"
        (a body above the limit), "411 Length Required" (a POST without
        length), "400 Bad Request" (not a well-formed request, see
        HttpRequestReader), "408 Request Timeout" (the request did not
        arrive in time). */
    juce::String refusal;
    /** Where the answer is written when there is no connection (tests, fuzzing). */
    juce::OutputStream* output = nullptr;

    /** Reads the request from the connection. */
    void parse (juce::StreamingSocket& socket, const juce::String& nameOfServer, const Limits& limits);
    /** Reads the request from bytes, as from a peer that sent them and then
        went silent; the answer goes to output. */
    void parse (const void* bytes, size_t size, const juce::String& nameOfServer, const Limits& limits);
    void setResponseText (const juce::String& text);
    /** Writes the status line, the headers and the text or the file. */
    void writeResponse();

    /** The type an answer of that file has, by the end of its path, or empty. */
    static juce::String mimeTypeOf (const juce::String& path);
    /** True when the path names a regular file (not a folder or device). */
    static bool namesRegularFile (const juce::String& path);
    /** "Tue, 05 Mar 2024 09:04:05 GMT". */
    static juce::String httpDate (std::time_t secondsSinceEpoch);
    /** "%" and two hexadecimal digits give that byte, "%" and two other
        characters the byte 0; a "%" without two characters after it stays.
        NULs are kept: the caller decides what one means. */
    static std::string percentDecodeBytes (std::string_view text);
    /** 0 to 15 for a hexadecimal digit of either case, else -1. */
    static int hexDigitValue (char c) noexcept;
    /** True when the bytes are UTF-8 as the standard has it: no stray or
        missing continuation byte, no longer form than needed, no surrogate,
        nothing above U+10FFFF. */
    static bool isWellFormedUtf8 (const void* bytes, size_t size) noexcept;

private:
    void takeFrom (const HttpRequestReader& reader);
    bool timeIsUp() const;
    bool writeBytes (const void* data, size_t size);

    juce::uint32 deadline = 0;
};

/** The job of one accepted connection. */
class HttpServerRequestJob : public juce::Thread
{
public:
    HttpServerRequestJob (HttpServer& server, std::unique_ptr<juce::StreamingSocket> connection);
    ~HttpServerRequestJob() override;

    void run() override;
    bool isFinished() const noexcept { return finished; }

private:
    void lingerBeforeClose (juce::StreamingSocket& socket);

    HttpServer& server;
    std::unique_ptr<juce::StreamingSocket> connection;
    std::atomic<bool> finished { false };
};

class HttpServer : public juce::Thread
{
public:
    HttpServer();
    /** Subclasses call stop in their own destructor: jobs call handleRequest. */
    ~HttpServer() override;

    /** The port to listen on; set before start. */
    void setPort (int portToUse) noexcept { port = portToUse; }
    int getPort() const noexcept { return port; }

    /** Listens on the port of 127.0.0.1 and starts the accept thread; false
        when the port cannot be had (in use). */
    bool start();
    /** Ends the accept thread and every job; the port is free afterwards. */
    void stop();
    bool isRunning() const noexcept { return running; }

    /** Answers one request (job threads, several at a time). */
    virtual void handleRequest (HttpServerRequest& request) = 0;
    /** What a job does with a request it has read: a refused one gets its
        status and an error text, any other goes to handleRequest. */
    void answer (HttpServerRequest& request);

    /** The connections served at one time; further ones are closed unread. */
    static constexpr int maxJobs = 8;

    /** The limits each request is read with. */
    HttpServerRequest::Limits limits;

    void run() override;

private:
    void reapJobs (bool all);

    int port = 0;
    bool running = false;
    std::unique_ptr<juce::StreamingSocket> listener;
    std::vector<std::unique_ptr<HttpServerRequestJob>> jobs;
};
} // namespace druvo
