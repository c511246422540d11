#include <TestSupport.h>
#include <gtest/gtest.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include <mpg123.h>

#include <cmath>
#include <vector>

namespace
{
// Encodes one second of a stereo sine to an MP3 elementary stream with libavcodec.
std::vector<unsigned char> encodeMp3Sine()
{
    std::vector<unsigned char> out;
    const AVCodec* codec = avcodec_find_encoder (AV_CODEC_ID_MP3);
    if (codec == nullptr)
        return out;
    AVCodecContext* ctx = avcodec_alloc_context3 (codec);
    ctx->bit_rate = 128000;
    ctx->sample_rate = 44100;
    ctx->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16P;
    av_channel_layout_default (&ctx->ch_layout, 2);
    if (avcodec_open2 (ctx, codec, nullptr) < 0)
    {
        avcodec_free_context (&ctx);
        return out;
    }
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = ctx->frame_size;
    frame->format = ctx->sample_fmt;
    av_channel_layout_copy (&frame->ch_layout, &ctx->ch_layout);
    av_frame_get_buffer (frame, 0);
    AVPacket* packet = av_packet_alloc();

    auto drain = [&] {
        while (avcodec_receive_packet (ctx, packet) == 0)
        {
            out.insert (out.end(), packet->data, packet->data + packet->size);
            av_packet_unref (packet);
        }
    };
    long long t = 0;
    for (int block = 0; block < 44100 / ctx->frame_size + 1; ++block)
    {
        av_frame_make_writable (frame);
        for (int i = 0; i < frame->nb_samples; ++i, ++t)
        {
            const float v = 0.5f * std::sin (2.0f * 3.14159265f * 440.0f * (float) t / 44100.0f);
            for (int ch = 0; ch < 2; ++ch)
            {
                if (ctx->sample_fmt == AV_SAMPLE_FMT_S16P)
                    reinterpret_cast<int16_t*> (frame->data[ch])[i] = (int16_t) (v * 32767.0f);
                else if (ctx->sample_fmt == AV_SAMPLE_FMT_FLTP)
                    reinterpret_cast<float*> (frame->data[ch])[i] = v;
                else if (ctx->sample_fmt == AV_SAMPLE_FMT_S32P)
                    reinterpret_cast<int32_t*> (frame->data[ch])[i] = (int32_t) (v * 2147483647.0f);
            }
        }
        frame->pts = t;
        avcodec_send_frame (ctx, frame);
        drain();
    }
    avcodec_send_frame (ctx, nullptr);
    drain();
    av_packet_free (&packet);
    av_frame_free (&frame);
    avcodec_free_context (&ctx);
    return out;
}
}

TEST (FfmpegAndMpg123, EncodeThenDecodeAnMp3Stream)
{
    const auto mp3 = encodeMp3Sine();
    ASSERT_GT (mp3.size(), 1000u) << "libavcodec has no MP3 encoder";

    mpg123_handle* mh = mpg123_new (nullptr, nullptr);
    ASSERT_NE (mh, nullptr);
    mpg123_param (mh, MPG123_FLAGS, MPG123_FORCE_FLOAT, 0.0);
    mpg123_format_none (mh);
    ASSERT_EQ (mpg123_format (mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32), MPG123_OK);
    ASSERT_EQ (mpg123_open_feed (mh), MPG123_OK);

    std::vector<float> pcm (8192);
    size_t decodedFrames = 0;
    float peak = 0.0f;
    size_t done = 0;
    int rc = mpg123_decode (mh, mp3.data(), mp3.size(), reinterpret_cast<unsigned char*> (pcm.data()), pcm.size() * sizeof (float), &done);
    for (;;)
    {
        for (size_t i = 0; i < done / sizeof (float); ++i)
            peak = std::max (peak, std::abs (pcm[i]));
        decodedFrames += done / (2 * sizeof (float));
        if (rc == MPG123_ERR || rc == MPG123_NEED_MORE)
            break;
        rc = mpg123_decode (mh, nullptr, 0, reinterpret_cast<unsigned char*> (pcm.data()), pcm.size() * sizeof (float), &done);
    }
    mpg123_delete (mh);
    EXPECT_GT (decodedFrames, 40000u);
    EXPECT_NEAR (peak, 0.5f, 0.1f);
}

TEST (Ffmpeg, ResamplesWithSwresample)
{
    SwrContext* swr = nullptr;
    AVChannelLayout stereo;
    av_channel_layout_default (&stereo, 2);
    ASSERT_EQ (swr_alloc_set_opts2 (&swr, &stereo, AV_SAMPLE_FMT_FLT, 44100, &stereo, AV_SAMPLE_FMT_FLT, 48000, 0, nullptr), 0);
    ASSERT_EQ (swr_init (swr), 0);
    std::vector<float> in (2 * 4800, 0.25f), out (2 * 8000);
    const uint8_t* inPlanes[] = { reinterpret_cast<const uint8_t*> (in.data()) };
    uint8_t* outPlanes[] = { reinterpret_cast<uint8_t*> (out.data()) };
    const int produced = swr_convert (swr, outPlanes, 4000, inPlanes, 4800);
    swr_free (&swr);
    EXPECT_GT (produced, 4000 - 64);
}
