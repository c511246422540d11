#pragma once

// A small HTTP/1.1 server for the remote device: one accept thread on a TCP
// port of the loop-back address, one job thread per connection, one request
// per connection, answered by a subclass with a text or a file. Everything a
// peer sends is bounded: the wait for the first byte, each header line, the
// number of lines, the body, the whole request's time and the number of
// connections served at once. Threads: start and stop on the owner's thread;
// handleRequest on the job threads, several at a time.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace druvo
{
class HttpServer;

/** One request and its answer, on the stack of its job. */
struct HttpServerRequest
{
    /** What a peer may send. */
    struct Limits
    {
        int firstDataMs = 2000;
        int byteWaitMs = 1000;
        int lineBytes = 4096;
        int headerLines = 256;
        int64_t bodyBytes = int64_t (1) << 20;
        int requestMs = 10000;
    };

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
        length), "400 Bad Request" (nothing, or a negative length), "408
        Request Timeout" (the request did not arrive in time). */
    juce::String refusal;

    /** Reads the request from the connection. */
    void parse (juce::StreamingSocket& socket, const juce::String& nameOfServer, const Limits& limits);
    void setResponseText (const juce::String& text);
    /** Writes the status line, the headers and the text or the file. */
    void writeResponse();

    /** The type an answer of that file has, by the end of its path, or empty. */
    static juce::String mimeTypeOf (const juce::String& path);
    /** True when the path names a regular file (not a folder or device). */
    static bool namesRegularFile (const juce::String& path);
    /** "Tue, 05 Mar 2024 09:04:05 GMT". */
    static juce::String httpDate (std::time_t secondsSinceEpoch);

private:
    bool readLine (const Limits& limits);
    void readBody (int64_t count, const Limits& limits);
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
