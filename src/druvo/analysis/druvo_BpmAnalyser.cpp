#include <druvo/analysis/druvo_BpmAnalyser.h>

#include <lunet/lunet_Primitives.h>

#include <cmath>

namespace druvo
{
namespace
{
std::atomic<int> recordedMinimum { -1 }, recordedMaximum { -1 };
BpmSettingsListener* listenerInstance = nullptr;

const tracks::EmptyBeatGrid& emptyGrid()
{
    static const tracks::EmptyBeatGrid grid;
    return grid;
}

// The range an estimator gets: the recorded one, or the default while none
// was recorded.
void effectiveRange (int& minimum, int& maximum)
{
    minimum = recordedMinimum.load();
    maximum = recordedMaximum.load();
    if (minimum <= 0 || maximum < 2 * minimum)
    {
        minimum = BpmSettingsListener::defaultMinimum;
        maximum = BpmSettingsListener::defaultMaximum;
    }
}
} // namespace


//==============================================================================
BpmAnalyser::BpmAnalyser (juce::AudioFormatReader& reader, int block)
    : BpmAnalyser (reader.lengthInSamples, (int) reader.numChannels, reader.sampleRate, block)
{
}

BpmAnalyser::BpmAnalyser (juce::int64 lengthInSamples, int channelCount, double rate, int block)
    : channels (juce::jlimit (0, 2, channelCount)), blockSize (juce::jmax (1, block))
{
    const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) INT32_MAX, lengthInSamples);

    if (10.0 * rate > (double) n)
    {
        estimator = std::make_unique<ShortTrackBpmEstimator> (n, channels, rate);
    }
    else if (rate >= 22050.0 && rate <= 192000.0 && channels > 0)
    {
        interleaveBuffer = lunet::allocateFloat (channels * blockSize, 32);
        silence = lunet::allocateFloat (blockSize, 32);
        lunet::zeroFloat (silence, blockSize);
        estimator = std::make_unique<BeatTrackingBpmEstimator> (n, channels, rate, blockSize);
    }

    if (estimator != nullptr)
    {
        int minimum = 0, maximum = 0;
        effectiveRange (minimum, maximum);
        estimator->setMaxBpm (maximum);
        estimator->setMinBpm (minimum);
        estimator->reset();
    }
    tempo = 0.0;
}

BpmAnalyser::~BpmAnalyser()
{
    estimator.reset();
    if (interleaveBuffer != nullptr)
        lunet::freeAligned (interleaveBuffer);
    if (silence != nullptr)
        lunet::freeAligned (silence);
}

int BpmAnalyser::process (const juce::AudioSourceChannelInfo& block)
{
    if (estimator == nullptr || ! estimator->isValid() || ! estimator->needsAudio() || block.buffer == nullptr)
        return block.numSamples;

    int consumed = 0;
    while (consumed < block.numSamples)
    {
        const int m = juce::jmin (blockSize, block.numSamples - consumed);
        consumed += feedBlock (*block.buffer, block.startSample + consumed, m);
    }
    return consumed;
}

int BpmAnalyser::feedBlock (const juce::AudioBuffer<float>& buffer, int start, int m)
{
    if (estimator == nullptr || ! estimator->isValid() || interleaveBuffer == nullptr)
        return m;

    const int present = juce::jmin (buffer.getNumChannels(), channels);
    for (int c = 0; c < present; ++c)
        channelPointers[c] = buffer.getReadPointer (c, start);
    for (int c = present; c < channels; ++c)
        channelPointers[c] = silence; // a channel the buffer lacks is silent

    lunet::interleave (interleaveBuffer, channelPointers, channels, m);
    if (m < blockSize)
        lunet::zeroFloat (interleaveBuffer + (size_t) m * (size_t) channels, (blockSize - m) * channels);

    fedChunks.push_back (m);
    estimator->process (interleaveBuffer, blockSize);

    for (auto& p : channelPointers)
        p = nullptr;
    return m;
}

void BpmAnalyser::computeTempo() { tempo = estimator != nullptr ? estimator->estimateTempo() : 0.0; }

bool BpmAnalyser::canEstimate() const { return estimator != nullptr && estimator->isValid(); }

bool BpmAnalyser::hasBeatGrid() const { return estimator != nullptr && estimator->hasBeatGrid(); }

const tracks::BeatGridBase& BpmAnalyser::getBeatGrid() const
{
    return estimator != nullptr ? estimator->getBeatGrid() : static_cast<const tracks::BeatGridBase&> (emptyGrid());
}

//==============================================================================
ShortTrackBpmEstimator::ShortTrackBpmEstimator (int samples, int channels, double rate)
    : sampleCount (samples), channelCount (channels), sampleRate (rate)
{
}

void ShortTrackBpmEstimator::reset()
{
    grid.reset();
    tempo = notComputed;
}

double ShortTrackBpmEstimator::estimateTempo()
{
    if (tempo >= 0.0)
        return tempo;
    if (! isValid())
        return tempo = 0.0;

    double low = minimum.load(), high = maximum.load();
    if (low <= 0.0 || high < 2.0 * low)
    {
        low = BpmSettingsListener::defaultMinimum;
        high = BpmSettingsListener::defaultMaximum;
    }

    const double d = sampleCount * 1000.0 / sampleRate;
    double beats = 1.0;
    double t = 60000.0 / (d / beats);
    // An octave-wide range is always met within a few hundred steps.
    for (int step = 0; step < 4000 && ! (low <= t && t < high); ++step)
    {
        beats = t < high ? beats * 2.0 : beats * 0.5;
        t = 60000.0 / (d / beats);
    }

    tempo = t;
    grid = std::make_unique<tracks::StraightBeatGrid> (t, 0.0, d, 0.0);
    grid->setMasterDownBeatAt (0.0);
    return tempo;
}

const tracks::BeatGridBase& ShortTrackBpmEstimator::getBeatGrid() const
{
    return grid != nullptr ? static_cast<const tracks::BeatGridBase&> (*grid) : emptyGrid();
}

//==============================================================================
BeatTrackingBpmEstimator::BeatTrackingBpmEstimator (int samples, int channels, double rate, int block)
    : sampleCount (samples), channelCount (channels), sampleRate (rate), blockSize (block)
{
    reset();
}

void BeatTrackingBpmEstimator::reset()
{
    // An engine nothing was fed to is as good as a new one: the analyser's
    // own reset after construction does not build (and fill) a second.
    if (engine == nullptr || engineUsed)
    {
        engine.reset();
        engine = std::make_unique<BeatTracker> ((int64_t) channelCount * sampleCount, (int) std::lround (sampleRate),
                                                channelCount * blockSize, channelCount == 2);
        engineUsed = false;
    }
    grid.reset();
    tempo = notComputed;
}

void BeatTrackingBpmEstimator::process (float* interleaved, int)
{
    if (engine != nullptr)
    {
        engineUsed = true;
        engine->feed (interleaved);
    }
}

double BeatTrackingBpmEstimator::estimateTempo()
{
    if (tempo != notComputed)
        return tempo;
    if (! isValid())
        return tempo = 0.0;

    engineUsed = true;
    engine->analyse();
    const auto& upper = engine->getResult (1);
    const auto& taken = upper.tempo >= minimum.load() && upper.tempo < maximum.load() ? upper : engine->getResult (0);
    tempo = taken.tempo;

    if (taken.beatCount > 0 && tempo > 0.0)
    {
        grid = std::make_unique<tracks::StraightBeatGrid> (tempo, taken.beats[0].time * 1000.0,
                                                           sampleCount * 1000.0 / sampleRate, 0.0);
        const int down = juce::jlimit (0, taken.beatCount - 1, taken.downbeat);
        grid->setMasterDownBeatAt (taken.beats[(size_t) down].time * 1000.0);
    }
    return tempo;
}

const tracks::BeatGridBase& BeatTrackingBpmEstimator::getBeatGrid() const
{
    return grid != nullptr ? static_cast<const tracks::BeatGridBase&> (*grid) : emptyGrid();
}

//==============================================================================
BpmSettingsListener::BpmSettingsListener (settings::SettingsManager* settingsManager) : manager (settingsManager)
{
    listenerInstance = this;
    if (manager != nullptr)
    {
        manager->addListener (this);
        if (manager->hasSetting (detectionRangeSettingId))
            settingChanged (*manager, detectionRangeSettingId);
    }
}

BpmSettingsListener::~BpmSettingsListener()
{
    if (manager != nullptr)
        manager->removeListener (this);
    if (listenerInstance == this)
        listenerInstance = nullptr;
}

void BpmSettingsListener::settingChanged (settings::SettingsManager& settingsManager, int32_t id)
{
    if (id != detectionRangeSettingId)
        return;

    int minimum = 0, maximum = 0;
    if (parsePair (settingsManager.getValue (id).toString(), minimum, maximum))
        record (minimum, maximum);
    else
        record (defaultMinimum, defaultMaximum);
}

bool BpmSettingsListener::parsePair (const juce::String& text, int& minimum, int& maximum)
{
    juce::StringArray numbers;
    juce::String current;
    for (auto c : text + " ")
    {
        if (juce::CharacterFunctions::isDigit (c))
            current += c;
        else if (current.isNotEmpty())
        {
            numbers.add (current);
            current.clear();
        }
    }
    if (numbers.size() < 2)
        return false;
    minimum = numbers[0].getIntValue();
    maximum = numbers[1].getIntValue();
    return true;
}

void BpmSettingsListener::record (int minimum, int maximum) noexcept
{
    if (minimum <= 0 || maximum < 2 * minimum)
    {
        minimum = defaultMinimum;
        maximum = defaultMaximum;
    }
    recordedMinimum = minimum;
    recordedMaximum = maximum;
}

void BpmSettingsListener::forget() noexcept
{
    recordedMinimum = -1;
    recordedMaximum = -1;
}

int BpmSettingsListener::getRecordedMinimum() noexcept { return recordedMinimum.load(); }
int BpmSettingsListener::getRecordedMaximum() noexcept { return recordedMaximum.load(); }
BpmSettingsListener* BpmSettingsListener::getInstance() noexcept { return listenerInstance; }

void BpmSettingsListener::shutdown()
{
    delete listenerInstance;
    listenerInstance = nullptr;
    freeMagnitudeTable();
    releaseSpareStores();
}

void initialiseBpmAnalysis (settings::SettingsManager* manager)
{
    if (listenerInstance == nullptr)
        new BpmSettingsListener (manager);
    initialiseMagnitudeTable();
}
} // namespace druvo
