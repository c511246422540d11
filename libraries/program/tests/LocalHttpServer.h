#pragma once

// A tiny HTTP server on 127.0.0.1 for the update-check tests: it answers each
// request with the next queued body (the last one repeats) and records what
// it was sent.

#include <core/core_ThreadRunEnd.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace program::test
{
class LocalHttpServer : private juce::Thread
{
public:
    explicit LocalHttpServer (juce::StringArray bodiesToServe, bool neverAnswer = false)
        : Thread ("LocalHttpServer"), bodies (std::move (bodiesToServe)), silent (neverAnswer)
    {
        listener.createListener (0, "127.0.0.1");
        started = startThread();
    }

    ~LocalHttpServer() override
    {
        signalThreadShouldExit();
        listener.close();
        if (stopThread (5000))
            runEnd.waitAfterStop (started, 5000);
    }

    juce::String getAddress() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/request.php"; }
    int getNumRequests() const { return requests.load(); }
    juce::String getLastRequestBody() const { const juce::ScopedLock sl (lock); return lastBody; }

private:
    bool started = false;
    core::ThreadRunEnd runEnd;

    void run() override
    {
        const core::ThreadRunEnd::Scope ending (runEnd);
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 100) != 1)
                continue;
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                continue;
            serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryBlock received;
        char buffer[4096];
        juce::String text;
        int headerEnd = -1;
        int contentLength = 0;
        while (! threadShouldExit())
        {
            if (client.waitUntilReady (true, 100) != 1)
                continue;
            const int n = client.read (buffer, sizeof (buffer), false);
            if (n <= 0)
                return;
            received.append (buffer, (size_t) n);
            text = juce::String::fromUTF8 ((const char*) received.getData(), (int) received.getSize());
            if (headerEnd < 0 && (headerEnd = text.indexOf ("\r\n\r\n")) >= 0)
            {
                for (auto& headerLine : juce::StringArray::fromLines (text.substring (0, headerEnd)))
                    if (headerLine.startsWithIgnoreCase ("Content-Length:"))
                        contentLength = headerLine.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
            }
            if (headerEnd >= 0 && (int) received.getSize() >= headerEnd + 4 + contentLength)
                break;
        }
        const int index = requests++;
        {
            const juce::ScopedLock sl (lock);
            lastBody = text.substring (headerEnd + 4);
        }
        if (silent)
        {
            // Holds the connection until the server is stopped (which wakes the wait).
            while (! threadShouldExit())
                wait (-1);
            return;
        }
        const auto body = bodies[juce::jmin (index, bodies.size() - 1)];
        juce::String response;
        response << "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nX-Padding: 1\r\nContent-Length: "
                 << (int) body.getNumBytesAsUTF8() << "\r\nConnection: close\r\n\r\n" << body;
        client.write (response.toRawUTF8(), (int) response.getNumBytesAsUTF8());
    }

    juce::StreamingSocket listener;
    juce::StringArray bodies;
    bool silent;
    std::atomic<int> requests { 0 };
    juce::CriticalSection lock;
    juce::String lastBody;
};
}
