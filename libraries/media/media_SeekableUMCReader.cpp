#include <media/media_SeekableUMCReader.h>

#include <lunet/lunet_Primitives.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace media
{
namespace
{
constexpr int ioBufferSize = 32768;
// Samples decoded before a jump's target: the decoder's state after one AAC
// unit (1024 frames) no longer depends on where decoding began.
constexpr juce::int64 seekPreroll = 4096;
// Retries of a read the demuxer could not serve yet, 5 ms apart.
constexpr int readRetries = 200;
// No AAC unit codes more than 1024 frames in less than a byte, nor does PCM:
// a longer claim (a crafted header says 2^56 frames) is not the file's.
constexpr juce::int64 mostFramesPerByte = 1024;
// Units in a row the decoder refuses before the rest counts as undecodable.
constexpr int damagedUnitsInARow = 256;

// FFmpeg's messages go to the program's log, warnings and worse only.
void logFromFFmpeg (void* context, int level, const char* format, va_list args)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2 (context, level, format, args, line, (int) sizeof (line), &prefix);
    // A message may quote bytes of the file: only its ASCII is kept.
    for (char* c = line; *c != 0; ++c)
        if ((unsigned char) *c >= 0x80)
            *c = '?';
    const auto text = juce::String (line).trim();
    if (text.isNotEmpty())
        juce::Logger::writeToLog ("FFmpeg: " + text);
}

void routeFFmpegLog()
{
    static std::once_flag once;
    std::call_once (once, [] {
        av_log_set_level (AV_LOG_WARNING);
        av_log_set_callback (&logFromFFmpeg);
    });
}

int readPacketData (void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<InputStreamDataReader*> (opaque);
    int32_t count = size;
    const auto status = reader->getData (buffer, count);
    if (count > 0)
        return count;
    return status == endOfStream || status == ok ? AVERROR_EOF : AVERROR (EIO);
}

int64_t seekData (void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<InputStreamDataReader*> (opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
    {
        const auto size = reader->getSize();
        return size > 0 ? size : AVERROR (ENOSYS);
    }
    int64_t target = -1;
    if (whence == SEEK_SET)
        target = offset;
    else if (whence == SEEK_CUR)
        target = reader->getPosition() + offset;
    else if (whence == SEEK_END)
        target = reader->getSize() + offset;
    if (target < 0 || reader->setPositionInBytes (target) != ok)
        return AVERROR (EIO);
    return reader->getPosition();
}

// No file, protocol or network address is ever opened on a file's behalf
// (a reference to outside data, a playlist entry).
int refuseToOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

bool isPcmCodec (AVCodecID id)
{
    return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// Apple Lossless shares the ".m4a" files with AAC: the tracks list both alike.
bool isPlayedCodec (AVCodecID id)
{
    return id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_AAC_LATM || id == AV_CODEC_ID_ALAC || isPcmCodec (id);
}

// The priming and the length that an "iTunSMPB" tag gives (" 00000000
// PRIMING PADDING LENGTH ..." in hexadecimal); false when it says nothing sound.
bool parseSmpb (const char* text, juce::int64& priming, juce::int64& length)
{
    if (text == nullptr)
        return false;
    // The tag's text may be anything: it is read as bytes.
    juce::int64 fields[4] {};
    const char* at = text;
    for (auto& field : fields)
    {
        while (*at == ' ')
            ++at;
        int digits = 0;
        unsigned long long value = 0;
        for (; std::isxdigit ((unsigned char) *at) != 0; ++at, ++digits)
            value = value * 16 + (unsigned long long) (std::isdigit ((unsigned char) *at) != 0 ? *at - '0' : (std::tolower ((unsigned char) *at) - 'a' + 10));
        if (digits == 0 || digits > 16 || (*at != ' ' && *at != 0) || value > (unsigned long long) INT64_MAX)
            return false;
        field = (juce::int64) value;
    }
    priming = fields[1];
    length = fields[3];
    return priming >= 0 && priming < 1 << 20 && length > 0;
}
} // namespace

struct SeekableUMCReader::Decoder
{
    ~Decoder()
    {
        av_packet_free (&packet);
        av_packet_free (&pending);
        av_frame_free (&frame);
        swr_free (&resampler);
        av_channel_layout_uninit (&resamplerLayout);
        avcodec_free_context (&codec);
        avformat_close_input (&format);
        if (io != nullptr)
            av_freep (&io->buffer);
        avio_context_free (&io);
    }

    /** A decoder in its first state, for the track's codec. */
    bool openCodec (const AVStream& stream)
    {
        avcodec_free_context (&codec);
        const auto* kind = avcodec_find_decoder (stream.codecpar->codec_id);
        if (kind == nullptr)
            return false;
        codec = avcodec_alloc_context3 (kind);
        if (codec == nullptr || avcodec_parameters_to_context (codec, stream.codecpar) < 0)
            return false;
        codec->pkt_timebase = stream.time_base;
        return avcodec_open2 (codec, kind, nullptr) >= 0;
    }

    /** The resampler for the frame's layout and sample format, made anew when they change. */
    bool prepareResampler (const AVFrame& f, int outChannels)
    {
        if (resampler != nullptr && f.format == resamplerFormat && av_channel_layout_compare (&f.ch_layout, &resamplerLayout) == 0)
            return true;
        swr_free (&resampler);
        av_channel_layout_uninit (&resamplerLayout);
        AVChannelLayout in {};
        if (f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f.ch_layout.nb_channels <= 0)
            av_channel_layout_default (&in, f.ch_layout.nb_channels > 0 ? f.ch_layout.nb_channels : outChannels);
        else
            av_channel_layout_copy (&in, &f.ch_layout);
        AVChannelLayout out {};
        av_channel_layout_default (&out, outChannels);
        const int made = swr_alloc_set_opts2 (&resampler, &out, AV_SAMPLE_FMT_S16, f.sample_rate, &in, (AVSampleFormat) f.format,
                                              f.sample_rate, 0, nullptr);
        av_channel_layout_uninit (&in);
        av_channel_layout_uninit (&out);
        if (made < 0 || swr_init (resampler) < 0)
        {
            swr_free (&resampler);
            return false;
        }
        resamplerFormat = f.format;
        av_channel_layout_copy (&resamplerLayout, &f.ch_layout);
        return true;
    }

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    int resamplerFormat = -1;
    AVChannelLayout resamplerLayout {};
    AVPacket* packet = nullptr;
    AVPacket* pending = nullptr; // read at opening, decoded first
    bool hasPending = false;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    AVRational timeBase { 1, 1 };
    juce::int64 startTime = 0;    // in the time base
    juce::int64 primingFrames = 0; // dropped from the start when no edit list does it
    juce::int64 runningPosition = 0;
    bool positionKnown = true;
    bool draining = false;
    int refusedInARow = 0;
    // An ADTS stream has no time stamps of its own: positions are counted
    // from the start, and jumps land on the units decoded so far, by byte.
    bool countedPositions = false;
    std::vector<std::pair<juce::int64, juce::int64>> unitStarts; // byte, frame

    void noteUnitStart (const AVPacket& unit)
    {
        if (countedPositions && unit.pos >= 0 && (unitStarts.empty() || unit.pos > unitStarts.back().first))
            unitStarts.emplace_back (unit.pos, runningPosition);
    }
};

SeekableUMCReader::SeekableUMCReader (juce::InputStream* stream) : juce::AudioFormatReader (stream, formatName)
{
    sampleRate = 0;
    bitsPerSample = 16;
    usesFloatingPointData = true;
    routeFFmpegLog();
    const InputStreamReaderParams params (stream, false);
    bool opened = false;
    try
    {
        opened = dataReader.init (&params) == ok && open();
    }
    catch (const std::exception&)
    {
        // Memory for what the file claims could not be had: no reader.
    }
    if (! opened)
    {
        sampleRate = 0;
        numChannels = 0;
        lengthInSamples = 0;
        decoder.reset();
    }
}

SeekableUMCReader::~SeekableUMCReader()
{
    decoder.reset();
    dataReader.close();
    freeBuffers();
}

bool SeekableUMCReader::open()
{
    decoder = std::make_unique<Decoder>();
    auto& d = *decoder;
    auto* ioBuffer = static_cast<unsigned char*> (av_malloc (ioBufferSize));
    if (ioBuffer == nullptr)
        return false;
    d.io = avio_alloc_context (ioBuffer, ioBufferSize, 0, &dataReader, &readPacketData, nullptr, &seekData);
    if (d.io == nullptr)
    {
        av_free (ioBuffer);
        return false;
    }
    d.format = avformat_alloc_context();
    if (d.format == nullptr)
        return false;
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    d.format->io_open = &refuseToOpen;
    // Only the MPEG-4 and the ADTS demuxers may take the file.
    d.format->format_whitelist = av_strdup ("mov,aac");
    if (avformat_open_input (&d.format, "", nullptr, nullptr) < 0)
        return false; // frees the context
    const juce::String demuxer (d.format->iformat->name);
    if (! (demuxer.startsWith ("mov,") || demuxer == "aac"))
        return false;
    if (avformat_find_stream_info (d.format, nullptr) < 0)
        return false;

    // The first audio track, the only one read.
    for (unsigned int i = 0; i < d.format->nb_streams; ++i)
    {
        auto* s = d.format->streams[i];
        if (d.streamIndex < 0 && s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            d.streamIndex = (int) i;
        else
            s->discard = AVDISCARD_ALL;
    }
    if (d.streamIndex < 0)
        return false;
    auto* stream = d.format->streams[d.streamIndex];
    if (! isPlayedCodec (stream->codecpar->codec_id))
        return false;
    pcm = isPcmCodec (stream->codecpar->codec_id);
    if (! d.openCodec (*stream))
        return false;
    const int channels = d.codec->ch_layout.nb_channels;
    const int rate = d.codec->sample_rate;
    if (channels <= 0 || rate <= 0 || stream->time_base.num <= 0 || stream->time_base.den <= 0)
        return false;
    d.timeBase = stream->time_base;
    d.countedPositions = demuxer == "aac";
    d.startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

    d.packet = av_packet_alloc();
    d.pending = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (d.packet == nullptr || d.pending == nullptr || d.frame == nullptr)
        return false;

    // Channels beyond two are mixed down to stereo.
    numChannels = (unsigned int) juce::jmin (channels, 2);
    const AVRational perSample { 1, rate };
    juce::int64 length = 0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        length = av_rescale_q_rnd (stream->duration, d.timeBase, perSample, AV_ROUND_DOWN);
    else if (d.format->duration != AV_NOPTS_VALUE && d.format->duration > 0)
        length = av_rescale_rnd (d.format->duration, rate, AV_TIME_BASE, AV_ROUND_DOWN);

    // An ADTS stream tells no length: the demuxer's guess from the bit rate
    // is some percent off. Its units are counted instead (headers only, no
    // decoding), each of one frame size, and reading starts again at the first.
    if (d.countedPositions)
    {
        juce::int64 units = 0, firstUnit = -1;
        if (auto* scan = av_packet_alloc())
        {
            while (av_read_frame (d.format, scan) == 0)
            {
                if (scan->stream_index == d.streamIndex)
                {
                    if (firstUnit < 0)
                        firstUnit = scan->pos;
                    ++units;
                }
                av_packet_unref (scan);
            }
            av_packet_free (&scan);
        }
        const juce::int64 framesPerUnit = d.codec->frame_size > 0 ? d.codec->frame_size : 1024;
        if (units == 0 || firstUnit < 0 || av_seek_frame (d.format, d.streamIndex, firstUnit, AVSEEK_FLAG_BYTE) < 0)
            return false;
        length = units * framesPerUnit;
    }

    // An edit list makes the demuxer hand the priming over as a unit before
    // time 0, which the decoder drops, and gives the length. Without one, an
    // "iTunSMPB" tag says both.
    bool editList = false;
    if (av_read_frame (d.format, d.pending) == 0)
    {
        d.hasPending = true;
        d.noteUnitStart (*d.pending);
        editList = d.pending->stream_index == d.streamIndex && d.pending->pts != AV_NOPTS_VALUE && d.pending->pts < d.startTime;
    }
    juce::int64 priming = 0, smpbLength = 0;
    const auto* tag = av_dict_get (d.format->metadata, "iTunSMPB", nullptr, 0);
    if (tag == nullptr)
        tag = av_dict_get (stream->metadata, "iTunSMPB", nullptr, 0);
    if (! editList && tag != nullptr && parseSmpb (tag->value, priming, smpbLength))
    {
        d.primingFrames = priming;
        length = smpbLength;
    }
    d.runningPosition = -d.primingFrames;
    for (auto& unit : d.unitStarts)
        unit.second = d.runningPosition;

    sampleRate = rate;
    lengthInSamples = juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, (juce::int64) dataReader.getSize()) * mostFramesPerByte, length);
    if (stream->nb_frames > 0)
        preferredBlockSize = (int) juce::jlimit ((juce::int64) 0, (juce::int64) largestPreferredBlockSize,
                                                 (juce::int64) std::llround ((double) lengthInSamples / (double) stream->nb_frames));
    const int decoderNeed = juce::jmax (0, d.codec->frame_size) * (int) numChannels * 2;
    bufferSize = juce::jmax (minimumBufferSize, decoderNeed);
    return allocateBuffers (bufferSize);
}

bool SeekableUMCReader::allocateBuffers (int samples)
{
    auto* newLeftover = lunet::allocateInt16 (samples, 32);
    auto* newWork = lunet::allocateFloat (samples, 32);
    auto* newOutput = lunet::allocateInt16 (samples, 32);
    if (newLeftover == nullptr || newWork == nullptr || newOutput == nullptr)
    {
        lunet::freeAligned (newLeftover);
        lunet::freeAligned (newWork);
        lunet::freeAligned (newOutput);
        return false;
    }
    std::memset (newOutput, 0, (size_t) samples * sizeof (int16_t));
    if (leftover != nullptr && leftoverFrames > 0)
        std::memcpy (newLeftover, leftover, (size_t) leftoverFrames * numChannels * sizeof (int16_t));
    freeBuffers();
    leftover = newLeftover;
    work = newWork;
    output = newOutput;
    bufferSize = samples;
    return true;
}

void SeekableUMCReader::freeBuffers()
{
    lunet::freeAligned (leftover);
    lunet::freeAligned (work);
    lunet::freeAligned (output);
    leftover = nullptr;
    work = nullptr;
    output = nullptr;
}

bool SeekableUMCReader::reposition (juce::int64 target)
{
    auto& d = *decoder;
    ++repositionCount;
    // What the decoder holds belongs to the old position. A decoder in its
    // first state (its noise generator's too) gives the samples a decode from
    // the start gives when the jump lands on the first unit.
    if (! d.openCodec (*d.format->streams[d.streamIndex]))
        return false;
    av_packet_unref (d.pending);
    d.hasPending = false;
    d.draining = false;
    d.refusedInARow = 0;
    endOfStream = false;
    leftoverFrames = 0;
    nextExpectedPosition = target;

    const auto from = target - seekPreroll;
    if (d.countedPositions)
    {
        // The last unit decoded so far that starts early enough, else the first.
        if (d.unitStarts.empty())
            return false;
        auto landing = d.unitStarts.front();
        for (const auto& unit : d.unitStarts)
        {
            if (unit.second > from)
                break;
            landing = unit;
        }
        if (av_seek_frame (d.format, d.streamIndex, landing.first, AVSEEK_FLAG_BYTE) < 0)
            return false;
        d.runningPosition = landing.second;
        d.positionKnown = true;
        return true;
    }
    // A time before the first unit lands on the first unit.
    const auto timestamp = av_rescale_q (from + d.primingFrames, AVRational { 1, (int) sampleRate }, d.timeBase) + d.startTime;
    if (av_seek_frame (d.format, d.streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    d.positionKnown = false;
    return true;
}

int SeekableUMCReader::decodeNextUnit (juce::int64& position)
{
    auto& d = *decoder;
    for (;;)
    {
        const int received = avcodec_receive_frame (d.codec, d.frame);
        if (received == 0)
        {
            const int frames = d.frame->nb_samples;
            const int channels = (int) numChannels;
            if (frames * channels > bufferSize && ! allocateBuffers (frames * channels))
            {
                av_frame_unref (d.frame);
                return -1;
            }
            int converted = 0;
            if (frames > 0 && d.prepareResampler (*d.frame, channels))
            {
                auto* out = reinterpret_cast<uint8_t*> (output);
                converted = swr_convert (d.resampler, &out, bufferSize / channels, const_cast<const uint8_t**> (d.frame->extended_data), frames);
            }
            const auto pts = d.frame->best_effort_timestamp != AV_NOPTS_VALUE ? d.frame->best_effort_timestamp : d.frame->pts;
            if (pts != AV_NOPTS_VALUE && ! d.countedPositions)
            {
                d.runningPosition = av_rescale_q (pts - d.startTime, d.timeBase, AVRational { 1, (int) sampleRate }) - d.primingFrames;
                d.positionKnown = true;
            }
            else if (! d.positionKnown)
            {
                // A jump whose landing nobody states starts at its target.
                d.runningPosition = nextExpectedPosition;
                d.positionKnown = true;
            }
            av_frame_unref (d.frame);
            d.refusedInARow = 0;
            position = d.runningPosition;
            d.runningPosition += juce::jmax (0, converted);
            if (converted <= 0)
                continue;
            return converted;
        }
        if (received == AVERROR_EOF || received == AVERROR (ENOMEM))
            return -1;
        if (received != AVERROR (EAGAIN))
        {
            // A unit the decoder could not decode: the next one decodes on its own.
            if (++d.refusedInARow > damagedUnitsInARow)
                return -1;
            continue;
        }
        if (d.draining)
            return -1;

        // The decoder wants the next unit of the track.
        AVPacket* unit = d.packet;
        if (d.hasPending)
        {
            unit = d.pending;
            d.hasPending = false;
        }
        else
        {
            int result = av_read_frame (d.format, unit);
            for (int retry = 0; result == AVERROR (EAGAIN) && retry < readRetries; ++retry)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
                result = av_read_frame (d.format, unit);
            }
            if (result < 0)
            {
                // The end, or a file cut short: what the decoder holds comes out, then nothing.
                d.draining = true;
                if (avcodec_send_packet (d.codec, nullptr) < 0)
                    return -1;
                continue;
            }
        }
        if (unit->stream_index != d.streamIndex)
        {
            av_packet_unref (unit);
            continue;
        }
        // Everything decoded before was taken: this unit's frames come next.
        d.noteUnitStart (*unit);
        const int sent = avcodec_send_packet (d.codec, unit);
        av_packet_unref (unit);
        // A damaged unit is skipped (whatever the decoder calls the damage);
        // the next one decodes on its own.
        if (sent == AVERROR (ENOMEM) || sent == AVERROR_EOF)
            return -1;
        if (sent < 0 && sent != AVERROR (EAGAIN) && ++d.refusedInARow > damagedUnitsInARow)
            return -1;
    }
}

void SeekableUMCReader::deliver (int* const* destChannels, int numDestChannels, int offset, const int16_t* source, int frames)
{
    if (frames <= 0)
        return;
    std::fill (std::begin (channelTable), std::end (channelTable), nullptr);
    const int channels = (int) numChannels;
    for (int c = 0; c < channels; ++c)
        channelTable[c] = c < numDestChannels && destChannels[c] != nullptr ? reinterpret_cast<float*> (destChannels[c]) + offset : work;
    lunet::convertInt16InterleavedToFloat (channelTable, source, channels, frames);
}

bool SeekableUMCReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     juce::int64 startSampleInFile, int numSamples)
{
    if (numSamples <= 0 || destChannels == nullptr)
        return true;
    try
    {
        return readOrThrow (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    }
    catch (const std::exception&)
    {
        // What cannot be decoded plays as silence, and the decoding ends there.
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::memset (destChannels[c] + startOffsetInDestBuffer, 0, (size_t) numSamples * sizeof (int));
        endOfStream = true;
        nextExpectedPosition = -1;
        return false;
    }
}

bool SeekableUMCReader::readOrThrow (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     juce::int64 startSampleInFile, int numSamples)
{
    const auto zero = [&] (int from, int count) {
        if (count <= 0)
            return;
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::memset (destChannels[c] + startOffsetInDestBuffer + from, 0, (size_t) count * sizeof (int));
    };
    // Channels the file does not have stay silent.
    for (int c = (int) numChannels; c < numDestChannels; ++c)
        if (destChannels[c] != nullptr)
            std::memset (destChannels[c] + startOffsetInDestBuffer, 0, (size_t) numSamples * sizeof (int));
    const int served = juce::jmin (numDestChannels, (int) numChannels);

    int lead = 0, wanted = numSamples;
    juce::int64 start = startSampleInFile;
    if (start < 0)
    {
        lead = (int) juce::jmin (-start, (juce::int64) numSamples);
        wanted -= lead;
        start = 0;
    }
    const auto requestEnd = startSampleInFile + numSamples;
    if (requestEnd > lengthInSamples)
        wanted -= (int) juce::jmin ((juce::int64) wanted, requestEnd - juce::jmax (start, lengthInSamples));
    if (decoder == nullptr || sampleRate <= 0)
        wanted = 0;
    zero (0, lead);

    int delivered = 0;
    bool result = true;
    if (wanted > 0)
    {
        const int channels = (int) numChannels;
        if (start != nextExpectedPosition)
        {
            if (! reposition (start))
            {
                zero (lead, numSamples - lead);
                nextExpectedPosition = -1;
                return false;
            }
        }
        else if (leftoverFrames > 0 && leftoverPosition <= start && start < leftoverPosition + leftoverFrames)
        {
            const auto skip = start - leftoverPosition;
            const int n = (int) juce::jmin ((juce::int64) wanted, leftoverFrames - skip);
            deliver (destChannels, served, startOffsetInDestBuffer + lead, leftover + skip * channels, n);
            const auto used = skip + n;
            leftoverFrames -= used;
            leftoverPosition += used;
            if (leftoverFrames > 0)
                std::memmove (leftover, leftover + used * channels, (size_t) (leftoverFrames * channels) * sizeof (int16_t));
            delivered = n;
        }
        else
            leftoverFrames = 0;

        while (delivered < wanted && ! endOfStream)
        {
            juce::int64 position = 0;
            const int frames = decodeNextUnit (position);
            if (frames < 0)
            {
                endOfStream = true;
                break;
            }
            const auto expected = start + delivered;
            if (position + frames <= expected)
                continue; // before the target of a jump, or the priming
            if (position > expected)
            {
                // A gap in the time stamps plays as silence.
                const int gap = (int) juce::jmin (position - expected, (juce::int64) (wanted - delivered));
                zero (lead + delivered, gap);
                delivered += gap;
                if (delivered >= wanted)
                {
                    leftoverPosition = position;
                    leftoverFrames = frames;
                    std::memcpy (leftover, output, (size_t) (frames * channels) * sizeof (int16_t));
                    break;
                }
            }
            const auto skip = juce::jmax ((juce::int64) 0, start + delivered - position);
            const int usable = frames - (int) skip;
            const int n = juce::jmin (usable, wanted - delivered);
            deliver (destChannels, served, startOffsetInDestBuffer + lead + delivered, output + skip * channels, n);
            delivered += n;
            if (n < usable)
            {
                leftoverPosition = position + skip + n;
                leftoverFrames = usable - n;
                std::memcpy (leftover, output + (skip + n) * channels, (size_t) (leftoverFrames * channels) * sizeof (int16_t));
            }
        }
        // After the decodable end the rest of the track is silence, and the
        // position moves on as if it had been decoded.
        if (endOfStream)
        {
            zero (lead + delivered, wanted - delivered);
            delivered = wanted;
        }
        nextExpectedPosition = start + delivered;
    }
    zero (lead + wanted, numSamples - lead - wanted);
    return result;
}
} // namespace media
