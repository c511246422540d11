// The taggers' speed on files as DJs keep them: readAll (artwork not asked)
// of an MP3 with a 300 KB picture (goal: under 2 ms) and of an M4A file
// (under 2 ms), of a video through MediaInfoLib (under 20 ms), and writing
// one field of an MP3 (under 5 ms).

#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_TrackFileInfo.h>

#include <benchmark/benchmark.h>

namespace tandro::test
{
const char* writeAacToolPath() noexcept;
const char* tracksTestDataPath() noexcept;
const char* mediaInfoReaderPath() noexcept;
}

namespace
{
juce::File benchFolder()
{
    static const juce::File folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_taggers");
        f.createDirectory();
        return f;
    }();
    return folder;
}

/** The small test MP3 with a picture of about 300 KB (noise, which PNG cannot shrink). */
const juce::File& mp3WithPicture()
{
    static const juce::File file = [] {
        tracks::registerFormatTaggers();
        const auto mp3 = benchFolder().getChildFile ("picture.mp3");
        juce::File (tandro::test::tracksTestDataPath()).getChildFile ("tiny.mp3").copyFileTo (mp3);
        juce::Image noise (juce::Image::RGB, 320, 320, false);
        juce::Random random (3);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 320; ++x)
                noise.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
        const auto png = benchFolder().getChildFile ("noise.png");
        {
            png.deleteFile();
            juce::PNGImageFormat format;
            auto out = png.createOutputStream();
            format.writeImageToStream (noise, *out);
        }
        tracks::TrackFileInfo info (mp3);
        tracks::Mp3Tagger (info).setArtwork (png, {});
        return mp3;
    }();
    return file;
}

juce::File written (const char* name, const juce::StringArray& options)
{
    const auto file = benchFolder().getChildFile (name);
    juce::StringArray command { tandro::test::writeAacToolPath(), file.getFullPathName() };
    command.addArray (options);
    juce::ChildProcess writer;
    if (! writer.start (command) || ! writer.waitForProcessToFinish (120000) || writer.getExitCode() != 0)
        return {};
    return file;
}

void readAllOf (benchmark::State& state, const juce::File& file)
{
    tracks::registerFormatTaggers();
    if (! file.existsAsFile())
    {
        state.SkipWithError ("the file could not be made");
        return;
    }
    for (auto _ : state)
    {
        tracks::TrackFileInfo info (file, false);
        benchmark::DoNotOptimize (info.duration);
    }
}

void BM_Mp3ReadAllWithA300KBPicture (benchmark::State& state)
{
    state.counters["pictureBytes"] = (double) mp3WithPicture().getSize();
    readAllOf (state, mp3WithPicture());
}
BENCHMARK (BM_Mp3ReadAllWithA300KBPicture)->Unit (benchmark::kMillisecond);

void BM_M4aReadAll (benchmark::State& state)
{
    static const auto file = written ("tone.m4a", { "--seconds", "240", "--title", "Bench", "--artist", "Bench" });
    readAllOf (state, file);
}
BENCHMARK (BM_M4aReadAll)->Unit (benchmark::kMillisecond);

void BM_VideoReadAllThroughMediaInfo (benchmark::State& state)
{
    static const auto file = written ("clip.mp4", { "--video-only", "--seconds", "10", "--size", "1280x720" });
    // A benchmark does not sit beside the reader as the program does.
    tracks::setMediaInfoReader (juce::File (tandro::test::mediaInfoReaderPath()));
    readAllOf (state, file);
}
BENCHMARK (BM_VideoReadAllThroughMediaInfo)->Unit (benchmark::kMillisecond);

void BM_Mp3WriteOneField (benchmark::State& state)
{
    const auto& file = mp3WithPicture();
    tracks::TrackFileInfo info (file);
    tracks::Mp3Tagger tagger (info);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (tagger.writeTextFrame ("TKEY", (++n % 2) != 0 ? "8A" : "9A"));
}
BENCHMARK (BM_Mp3WriteOneField)->Unit (benchmark::kMillisecond);
} // namespace
