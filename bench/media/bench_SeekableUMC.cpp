// The seekable media format: sequential decoding of a 6-minute M4A file in
// 4096-frame requests against plain FFmpeg decoding of the same file to 16-bit
// samples (goal: at least 0.9 of the plain rate, and 200 times real time on
// one core: compare the "framesPerSec" counters, 44100 frames a second of
// music), and a read of 4096 frames at a random position (a jump each time;
// goal: under 5 ms on average).

#include <media/media_SeekableUMCAudioFormat.h>

#include <benchmark/benchmark.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace tandro::test
{
const char* writeAacToolPath() noexcept;
}

namespace
{
/** A 6-minute stereo tone as M4A, written once per run. */
const juce::File& sixMinutes()
{
    static const juce::File file = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_media_6min.m4a");
        juce::ChildProcess writer;
        if (! writer.start (juce::StringArray { tandro::test::writeAacToolPath(), f.getFullPathName(), "--seconds", "360" })
            || ! writer.waitForProcessToFinish (120000) || writer.getExitCode() != 0)
            f = juce::File();
        return f;
    }();
    return file;
}

std::unique_ptr<juce::AudioFormatReader> openReader (benchmark::State& state)
{
    media::SeekableUMCAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (sixMinutes().createInputStream().release(), true));
    if (reader == nullptr)
        state.SkipWithError ("the 6-minute M4A file could not be written or opened");
    return reader;
}

void BM_SeekableUMCSequential (benchmark::State& state)
{
    auto reader = openReader (state);
    if (reader == nullptr)
        return;
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::int64 frames = 0;
    for (auto _ : state)
        for (juce::int64 at = 0; at < reader->lengthInSamples; at += 4096)
        {
            reader->read (&buffer, 0, 4096, at, true, true);
            frames += 4096;
        }
    state.counters["framesPerSec"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_SeekableUMCSequential)->Unit (benchmark::kMillisecond);

void BM_PlainFFmpegDecoding (benchmark::State& state)
{
    if (sixMinutes() == juce::File())
    {
        state.SkipWithError ("the 6-minute M4A file could not be written");
        return;
    }
    std::vector<int16_t> out (1 << 16);
    juce::int64 frames = 0;
    for (auto _ : state)
    {
        AVFormatContext* format = nullptr;
        if (avformat_open_input (&format, sixMinutes().getFullPathName().toRawUTF8(), nullptr, nullptr) < 0)
        {
            state.SkipWithError ("FFmpeg does not open the file");
            return;
        }
        avformat_find_stream_info (format, nullptr);
        const int index = av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        const auto* kind = avcodec_find_decoder (format->streams[index]->codecpar->codec_id);
        AVCodecContext* codec = avcodec_alloc_context3 (kind);
        avcodec_parameters_to_context (codec, format->streams[index]->codecpar);
        avcodec_open2 (codec, kind, nullptr);
        SwrContext* swr = nullptr;
        swr_alloc_set_opts2 (&swr, &codec->ch_layout, AV_SAMPLE_FMT_S16, codec->sample_rate, &codec->ch_layout, codec->sample_fmt,
                             codec->sample_rate, 0, nullptr);
        swr_init (swr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (av_read_frame (format, packet) >= 0)
        {
            if (packet->stream_index == index && avcodec_send_packet (codec, packet) >= 0)
                while (avcodec_receive_frame (codec, frame) == 0)
                {
                    auto* o = reinterpret_cast<uint8_t*> (out.data());
                    frames += swr_convert (swr, &o, (int) out.size() / 2, const_cast<const uint8_t**> (frame->extended_data), frame->nb_samples);
                }
            av_packet_unref (packet);
        }
        benchmark::DoNotOptimize (out.data());
        av_frame_free (&frame);
        av_packet_free (&packet);
        swr_free (&swr);
        avcodec_free_context (&codec);
        avformat_close_input (&format);
    }
    state.counters["framesPerSec"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_PlainFFmpegDecoding)->Unit (benchmark::kMillisecond);

void BM_SeekableUMCRandomJump (benchmark::State& state)
{
    auto reader = openReader (state);
    if (reader == nullptr)
        return;
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::Random random (42);
    for (auto _ : state)
        reader->read (&buffer, 0, 4096, (juce::int64) (random.nextDouble() * (double) (reader->lengthInSamples - 4096)), true, true);
}
BENCHMARK (BM_SeekableUMCRandomJump)->Unit (benchmark::kMillisecond);
} // namespace
