// The remote server's request reader refusing junk a hostile local program
// sends: 64 KB of random bytes, of one endless line and of header lines
// beyond their limit (goal: each under 1 ms; times in microseconds); beside them a
// tablet's POST read whole, the cost of a request that is served.

#include <druvo/remote/druvo_HttpServer.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

namespace
{
using druvo::HttpRequestReader;

constexpr size_t junkBytes = 64 * 1024;

std::string randomJunk()
{
    std::mt19937 random (1077);
    std::string junk (junkBytes, '\0');
    for (auto& b : junk)
        b = (char) (random() & 0xff);
    return junk;
}

/** The bytes given as a socket hands them over: 4,096 at a time, until the reader has decided. */
void readAsTheServerDoes (benchmark::State& state, const std::string& request, HttpRequestReader::State expected)
{
    const druvo::HttpRequestLimits limits;
    for (auto _ : state)
    {
        HttpRequestReader reader (limits);
        for (size_t at = 0; at < request.size() && reader.getState() == HttpRequestReader::State::reading; at += 4096)
            reader.feed (request.data() + at, std::min<size_t> (4096, request.size() - at));
        reader.endOfInput();
        if (reader.getState() != expected)
            state.SkipWithError ("the reader decided otherwise");
        benchmark::DoNotOptimize (reader.getRefusal());
    }
}

void BM_RefuseRandomJunk64K (benchmark::State& state)
{
    readAsTheServerDoes (state, randomJunk(), HttpRequestReader::State::refused);
}
BENCHMARK (BM_RefuseRandomJunk64K)->Unit (benchmark::kMicrosecond);

void BM_RefuseEndlessLine64K (benchmark::State& state)
{
    readAsTheServerDoes (state, "GET /" + std::string (junkBytes - 5, 'a'), HttpRequestReader::State::refused);
}
BENCHMARK (BM_RefuseEndlessLine64K)->Unit (benchmark::kMicrosecond);

void BM_RefuseHeaderFlood64K (benchmark::State& state)
{
    // Well-formed header lines, more of them than the limit.
    std::string request = "GET / HTTP/1.1\r\n";
    for (int n = 0; request.size() < junkBytes; ++n)
        request += "X-Junk-" + std::to_string (n) + ": " + std::string (200, 'a') + "\r\n";
    readAsTheServerDoes (state, request, HttpRequestReader::State::refused);
}
BENCHMARK (BM_RefuseHeaderFlood64K)->Unit (benchmark::kMicrosecond);

void BM_ReadTabletPost (benchmark::State& state)
{
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "%3CArtwork_Slot%3E" + std::to_string (i) + "%3C%2FArtwork_Slot%3E";
    body = "%3CNolva_Collection%3E%3CQuery_type%3Eartwork%3C%2FQuery_type%3E" + body + "%3C%2FNolva_Collection%3E";
    const auto request = "POST / HTTP/1.1\r\nHost: 127.0.0.1:1077\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\nContent-Length: "
                         + std::to_string (body.size()) + "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n" + body;
    readAsTheServerDoes (state, request, HttpRequestReader::State::complete);
}
BENCHMARK (BM_ReadTabletPost)->Unit (benchmark::kMicrosecond);
} // namespace
