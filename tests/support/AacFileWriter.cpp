// tandro_write_aac: writes AAC test files through FFmpeg's own encoder and
// muxers, so the tests make their fixtures rather than carry them.
//
//   tandro_write_aac OUT [options]
//     --input WAV      the samples of a 16-bit PCM WAV file (its rate and
//                      channels, one or two), instead of a made-up signal
//     --tone HZ        a sine of that frequency (default 440)
//     --kicks BPM      a short decaying 60 Hz kick on every beat instead
//     --seconds S      the length (default 10)
//     --rate R         the sample rate (default 44100)
//     --channels C     1 or 2 (default 2)
//     --level DBFS     the peak level (default -6)
//     --faststart      the index ("moov") before the audio (default: after it)
//     --no-editlist    no edit list; with --smpb an "iTunSMPB" tag says the
//                      priming and the length instead
//     --smpb           write the "iTunSMPB" tag
//     --video-only     an MPEG-4 video of 64x48 pixels (--size WxH) and no audio
//     --alac           Apple Lossless (16 bits) instead of AAC, in an MPEG-4 file
//     --title T, --artist A   the file's title and artist items
//
// The container follows the name: ".m4a" and ".mp4" are MPEG-4 files, ".aac"
// an ADTS stream. Exit code 0 when the file was written.

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <core/core_BrokenPipes.h>

namespace
{
struct Options
{
    const char* out = nullptr;
    double tone = 440.0;
    double kicksBpm = 0.0;
    double seconds = 10.0;
    int rate = 44100;
    int channels = 2;
    double levelDb = -6.0;
    bool faststart = false;
    bool editList = true;
    bool smpb = false;
    bool videoOnly = false;
    bool alac = false;
    const char* input = nullptr;
    int width = 64, height = 48;
    const char* title = nullptr;
    const char* artist = nullptr;
    std::vector<float> samples; // interleaved, from the input file
};

// The samples of a 16-bit PCM WAV file; false when it is none.
bool readWav (Options& o)
{
    std::FILE* f = std::fopen (o.input, "rb");
    if (f == nullptr)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), f)) > 0;)
        bytes.insert (bytes.end(), chunk, chunk + n);
    std::fclose (f);
    const auto u16 = [&] (size_t at) { return (unsigned) bytes[at] | (unsigned) bytes[at + 1] << 8; };
    const auto u32 = [&] (size_t at) { return u16 (at) | u16 (at + 2) << 16; };
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const size_t size = u32 (at + 4), body = at + 8;
        if (body + size > bytes.size())
            return false;
        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            if (u16 (body) != 1 || u16 (body + 14) != 16)
                return false;
            o.channels = (int) u16 (body + 2);
            o.rate = (int) u32 (body + 4);
            haveFormat = true;
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0 && haveFormat)
        {
            for (size_t i = 0; i + 1 < size; i += 2)
                o.samples.push_back ((float) (int16_t) u16 (body + i) / 32768.0f);
            o.seconds = (double) o.samples.size() / o.channels / o.rate;
            return o.channels >= 1 && o.channels <= 2;
        }
        at = body + size + (size & 1);
    }
    return false;
}

int failWith (const char* what, int code = 0)
{
    char text[256] = {};
    if (code < 0)
        av_strerror (code, text, sizeof (text));
    std::fprintf (stderr, "tandro_write_aac: %s %s\n", what, text);
    return 1;
}

double sampleAt (const Options& o, long long i, int channel)
{
    if (! o.samples.empty())
    {
        const auto at = (size_t) i * (size_t) o.channels + (size_t) channel;
        return at < o.samples.size() ? o.samples[at] : 0.0;
    }
    const double amplitude = std::pow (10.0, o.levelDb / 20.0);
    const double t = (double) i / o.rate;
    if (o.kicksBpm <= 0.0)
        return amplitude * std::sin (2.0 * M_PI * o.tone * t);
    const double beat = 60.0 / o.kicksBpm;
    const double since = std::fmod (t, beat);
    return amplitude * std::exp (-since * 30.0) * std::sin (2.0 * M_PI * 60.0 * since);
}

bool writePackets (AVCodecContext* codec, AVFormatContext* container, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame (codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    int result = 0;
    while ((result = avcodec_receive_packet (codec, packet)) == 0)
    {
        av_packet_rescale_ts (packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame (container, packet) < 0)
        {
            av_packet_free (&packet);
            return false;
        }
    }
    av_packet_free (&packet);
    return result == AVERROR (EAGAIN) || result == AVERROR_EOF;
}

// Opens the encoder set up in codec and adds its stream to the container; null when it fails.
AVStream* openStream (AVFormatContext* container, AVCodecContext* codec, const AVCodec* encoder)
{
    if (container->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int r = avcodec_open2 (codec, encoder, nullptr); r < 0)
    {
        failWith ("opening the encoder", r);
        return nullptr;
    }
    AVStream* stream = avformat_new_stream (container, nullptr);
    avcodec_parameters_from_context (stream->codecpar, codec);
    stream->time_base = codec->time_base;
    return stream;
}

int writeVideoOnly (const Options& o, AVFormatContext* container)
{
    const AVCodec* encoder = avcodec_find_encoder (AV_CODEC_ID_MPEG4);
    if (encoder == nullptr)
        return failWith ("no MPEG-4 video encoder");
    AVCodecContext* codec = avcodec_alloc_context3 (encoder);
    codec->width = o.width;
    codec->height = o.height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational { 1, 25 };
    AVStream* stream = openStream (container, codec, encoder);
    if (stream == nullptr)
        return 1;
    if (int r = avformat_write_header (container, nullptr); r < 0)
        return failWith ("writing the header", r);
    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    av_frame_get_buffer (frame, 0);
    const int frames = (int) (o.seconds * 25.0);
    for (int i = 0; i < frames; ++i)
    {
        av_frame_make_writable (frame);
        for (int plane = 0; plane < 3; ++plane)
            std::memset (frame->data[plane], (i * 7 + plane * 40) & 0xff, (size_t) frame->linesize[plane] * (size_t) (plane == 0 ? o.height : o.height / 2));
        frame->pts = i;
        if (! writePackets (codec, container, stream, frame))
            return failWith ("encoding video");
    }
    writePackets (codec, container, stream, nullptr);
    av_frame_free (&frame);
    avcodec_free_context (&codec);
    return 0;
}

int writeAudio (const Options& o, AVFormatContext* container)
{
    const AVCodec* encoder = avcodec_find_encoder (o.alac ? AV_CODEC_ID_ALAC : AV_CODEC_ID_AAC);
    if (encoder == nullptr)
        return failWith ("no encoder");
    AVCodecContext* codec = avcodec_alloc_context3 (encoder);
    codec->sample_fmt = o.alac ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = o.rate;
    av_channel_layout_default (&codec->ch_layout, o.channels);
    if (! o.alac)
        codec->bit_rate = 160000;
    codec->time_base = AVRational { 1, o.rate };
    AVStream* stream = openStream (container, codec, encoder);
    if (stream == nullptr)
        return 1;

    const long long total = (long long) std::llround (o.seconds * o.rate);
    if (o.smpb)
    {
        // Priming, padding and the length, as the iTunes tag spells them.
        const long long frames = (total + codec->initial_padding + codec->frame_size - 1) / codec->frame_size + 1;
        const long long padding = frames * codec->frame_size - total - codec->initial_padding;
        char text[128];
        std::snprintf (text, sizeof (text), " 00000000 %08X %08X %016llX 00000000 00000000", (unsigned) codec->initial_padding,
                       (unsigned) padding, (unsigned long long) total);
        av_dict_set (&container->metadata, "iTunSMPB", text, 0);
    }

    AVDictionary* muxerOptions = nullptr;
    std::string flags = o.faststart ? "+faststart" : "";
    if (o.smpb)
        flags += "+use_metadata_tags";
    if (! flags.empty())
        av_dict_set (&muxerOptions, "movflags", flags.c_str(), 0);
    if (! o.editList)
        av_dict_set (&muxerOptions, "use_editlist", "0", 0);
    if (int r = avformat_write_header (container, &muxerOptions); r < 0)
        return failWith ("writing the header", r);
    av_dict_free (&muxerOptions);

    AVFrame* frame = av_frame_alloc();
    frame->format = codec->sample_fmt;
    frame->nb_samples = codec->frame_size;
    av_channel_layout_copy (&frame->ch_layout, &codec->ch_layout);
    frame->sample_rate = o.rate;
    av_frame_get_buffer (frame, 0);
    for (long long at = 0; at < total; at += codec->frame_size)
    {
        av_frame_make_writable (frame);
        const int n = (int) std::min<long long> (codec->frame_size, total - at);
        frame->nb_samples = n;
        for (int c = 0; c < o.channels; ++c)
        {
            if (o.alac)
            {
                auto* samples = reinterpret_cast<int16_t*> (frame->data[c]);
                for (int i = 0; i < n; ++i)
                    samples[i] = (int16_t) std::lrint (std::clamp (sampleAt (o, at + i, c), -1.0, 1.0) * 32767.0);
                continue;
            }
            auto* samples = reinterpret_cast<float*> (frame->data[c]);
            for (int i = 0; i < n; ++i)
                samples[i] = (float) sampleAt (o, at + i, c);
        }
        frame->pts = at;
        if (! writePackets (codec, container, stream, frame))
            return failWith ("encoding audio");
    }
    if (! writePackets (codec, container, stream, nullptr))
        return failWith ("flushing the encoder");
    av_frame_free (&frame);
    avcodec_free_context (&codec);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    core::catchBrokenPipes();

    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--input" && hasValue)
            o.input = argv[++i];
        else if (a == "--size" && hasValue && std::sscanf (argv[i + 1], "%dx%d", &o.width, &o.height) == 2 && o.width > 0 && o.height > 0)
            ++i;
        else if (a == "--title" && hasValue)
            o.title = argv[++i];
        else if (a == "--artist" && hasValue)
            o.artist = argv[++i];
        else if (a == "--tone" && hasValue)
            o.tone = std::atof (argv[++i]);
        else if (a == "--kicks" && hasValue)
            o.kicksBpm = std::atof (argv[++i]);
        else if (a == "--seconds" && hasValue)
            o.seconds = std::atof (argv[++i]);
        else if (a == "--rate" && hasValue)
            o.rate = std::atoi (argv[++i]);
        else if (a == "--channels" && hasValue)
            o.channels = std::atoi (argv[++i]);
        else if (a == "--level" && hasValue)
            o.levelDb = std::atof (argv[++i]);
        else if (a == "--faststart")
            o.faststart = true;
        else if (a == "--no-editlist")
            o.editList = false;
        else if (a == "--alac")
            o.alac = true;
        else if (a == "--smpb")
            o.smpb = true;
        else if (a == "--video-only")
            o.videoOnly = true;
        else if (a[0] != '-' && o.out == nullptr)
            o.out = argv[i];
        else
            return failWith (("unknown argument " + a).c_str());
    }
    if (o.input != nullptr && ! readWav (o))
        return failWith ("the input is no 16-bit PCM WAV file of one or two channels");
    if (o.out == nullptr || o.rate <= 0 || o.channels < 1 || o.channels > 2 || o.seconds <= 0.0)
        return failWith ("usage: tandro_write_aac OUT [--tone HZ | --kicks BPM] [--seconds S] [--rate R] [--channels C] ...");

    av_log_set_level (AV_LOG_ERROR);
    const std::string out = o.out;
    const bool adts = out.size() > 4 && out.compare (out.size() - 4, 4, ".aac") == 0;
    AVFormatContext* container = nullptr;
    if (int r = avformat_alloc_output_context2 (&container, nullptr, adts ? "adts" : "mp4", o.out); r < 0)
        return failWith ("no muxer", r);
    if (int r = avio_open (&container->pb, o.out, AVIO_FLAG_WRITE); r < 0)
        return failWith ("opening the file", r);
    if (o.title != nullptr)
        av_dict_set (&container->metadata, "title", o.title, 0);
    if (o.artist != nullptr)
        av_dict_set (&container->metadata, "artist", o.artist, 0);
    int result = o.videoOnly ? writeVideoOnly (o, container) : writeAudio (o, container);
    if (result == 0 && av_write_trailer (container) < 0)
        result = failWith ("writing the trailer");
    avio_closep (&container->pb);
    avformat_free_context (container);
    return result;
}
