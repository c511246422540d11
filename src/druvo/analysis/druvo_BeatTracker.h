#pragma once

// The beat-tracking engine: mixes a track down to one channel, measures four
// band energies on a half-rate copy, detects onsets at two time resolutions,
// builds inter-onset histograms, searches the tempo coarsely then finely
// against both, and finds the phase, the beats, their strengths and the
// downbeat. Spectra are FFTW's unscaled real transforms.

#include <cstdint>
#include <memory>
#include <vector>

namespace druvo
{
/** A tempo folded by octaves into [low, high); 0 when not above 0. */
double foldTempo (double tempo, double low, double high);

/** The shared table of square roots (200000 entries, i / 4000) used for
    small magnitudes; made at module start, freed at shutdown. */
void initialiseMagnitudeTable();
void freeMagnitudeTable();
/** √s from the table when s is below 50, else std::sqrt. */
float magnitudeFromTable (float re, float im) noexcept;

/** Frees the memory that finished engines left for the next ones (at shutdown). */
void releaseSpareStores();

/** Magnitudes of the packed complex output of a real FFT of 2^order values. */
class MagnitudeSpectrum
{
public:
    explicit MagnitudeSpectrum (int order);
    ~MagnitudeSpectrum();

    int getLength() const noexcept { return length; }
    /** Transforms the length values (unchanged) and writes length / 2 magnitudes. */
    void analyse (const float* input, float* magnitudes);
    /** The transform's own input: length values that analyseInput transforms. */
    float* getInput() noexcept;
    /** Transforms the values in getInput() (which it may change) and writes
        the first count of the length / 2 magnitudes. */
    void analyseInput (float* magnitudes, int count);
    bool usesVectorRoutine() const noexcept { return useVector; }

private:
    int order, length;
    bool useVector = true;
    struct Plan;
    std::unique_ptr<Plan> plan;
};

/** Times the table and the vector routine on the same values; true when the
    vector routine was faster (always without a table). */
bool chooseMagnitudeRoutine();

/** A Hann-windowed frame of 2 × hop values over a sliding input. */
class SpectrumFrame
{
public:
    SpectrumFrame (int length, int hop);
    /** hop new values; writes the first count (at least 1) of the length / 2
        magnitudes (DC set to 0). */
    void analyse (const float* hopValues, float* magnitudes, int count);

private:
    int length, hop;
    std::vector<float> window, overlap;
    MagnitudeSpectrum spectrum;
};

class Biquad
{
public:
    double step (double x) noexcept;
    void setInputs (double x1, double x2) noexcept { in1 = x1; in2 = x2; }

private:
    static constexpr double a1 = -0.5949, a2 = 0.2348, b0 = 0.16, b1 = 0.32, b2 = 0.16;
    double out1 = 0.0, out2 = 0.0, in1 = 0.0, in2 = 0.0;
};

class PeakPicker
{
public:
    explicit PeakPicker (float thresholdFactor = 0.2f);
    /** Whether an onset happened, with its thresholded value. */
    bool push (float value, float& thresholded);

private:
    float factor;
    Biquad filter;
    float raw[7] {}, smoothed[7] {}, sorting[7] {}, thresholdedWindow[3] {};
};

class BandEnergyAnalyser
{
public:
    BandEnergyAnalyser (int samples, int rate, int hop);
    ~BandEnergyAnalyser();
    /** One hop of half-rate samples; nothing once the capacity is reached. */
    void analyseFrame (const float* hopValues);

    int getFramesDone() const noexcept { return framesDone; }
    int getCapacity() const noexcept { return capacity; }
    /** Band 1 to 4, value at a band frame (0 outside the stored frames). */
    float band (int b, int64_t frame) const noexcept;
    int getLowBin (int b) const noexcept { return low[b - 1]; }
    int getHighBin (int b) const noexcept { return high[b - 1]; }

private:
    int samples, rate, hop;
    int low[4], high[4], exponent[4];
    int framesDone = 0, capacity, storage;
    int usedBins = 1; // magnitudes up to the highest band edge
    std::vector<float> levels, bands[4], magnitudes;
    SpectrumFrame spectrum;
};

class OnsetDetector
{
public:
    OnsetDetector (int span, int rate, int hop, int kind);
    ~OnsetDetector();
    /** One hop; inside a window it detects, outside it only counts the frame. */
    void analyseFrame (const float* hopValues, bool inWindow);
    void buildHistogram();

    int getFrames() const noexcept { return frames; }
    int getFrameIndex() const noexcept { return frameIndex; }
    bool flag (int64_t frame) const noexcept { return frame >= 0 && frame < storage && flags[(size_t) frame] != 0; }
    float value (int64_t frame) const noexcept { return frame >= 0 && frame < storage ? values[(size_t) frame] : 0.0f; }
    double histogram (int64_t bin) const noexcept { return bin >= 0 && bin < storage ? hist[(size_t) bin] : 0.0; }

private:
    int span, rate, hop, kind, frames, storage;
    int frameIndex = 0;
    float levels[3] {}; // the mean level of the last three analysed hops
    std::vector<uint8_t> flags;
    std::vector<float> values;
    std::vector<double> hist;
    std::vector<float> magnitudes;
    SpectrumFrame spectrum;
    PeakPicker picker;
};

struct BeatTrackingResult
{
    struct Beat
    {
        double time = 0.0, strength = 0.0;
    };

    int beatsComputed = 0;
    double duration = 0.0, minimumTempo = 0.0, maximumTempo = 0.0, tempo = 0.0, phase = 0.0;
    int downbeat = 0;
    int beatCount = 0;
    std::vector<Beat> beats;
    double patternRatio = 0.0;
};

class BeatTracker
{
public:
    /** inputValues and blockValues count interleaved values (frames × channels). */
    BeatTracker (int64_t inputValues, int rate, int blockValues, bool stereo);
    ~BeatTracker();

    bool isValid() const noexcept { return valid; }
    /** One interleaved block of blockValues values (mixed down in place);
        whether it lay in an analysed window. */
    bool feed (float* interleaved);
    /** Once, after the last block. */
    void analyse();

    const BeatTrackingResult& getResult (int i) const noexcept { return results[i]; }
    double getCoarseTempo() const noexcept { return coarseTempo; }
    double getFineTempo() const noexcept { return fineTempo; }
    int getFoldFactor() const noexcept { return factor; }
    int getAnalysisRate() const noexcept { return r; }
    int getBlock() const noexcept { return block; }
    int64_t getProcessed() const noexcept { return processed; }

    /** The search of the tempo against both histograms (mode 1 coarse, 2 fine);
        0 when no tempo scores above zero (no two onsets to measure). */
    double searchTempo (double from, double to, double step, int mode) const;
    void estimatePhase (double tempo, double& phase, double& ratio) const;

private:
    void mixDown (float* values) const;
    void placeBeats (BeatTrackingResult& result) const;
    void rateBeats (BeatTrackingResult& result) const;
    static void findDownbeat (BeatTrackingResult& result);

    int64_t total = 0;
    int r = 0;
    int block = 0;
    double framesPerSecond = 0.0, secondsPerFrame = 0.0;
    bool valid = false;
    int factor = 1;
    int64_t processed = 0;
    int64_t span = 0;
    std::vector<float> halfRate;
    std::unique_ptr<BandEnergyAnalyser> bands;
    std::unique_ptr<OnsetDetector> fine, coarse;
    BeatTrackingResult results[2];
    double coarseTempo = 0.0, fineTempo = 0.0;
};
} // namespace druvo
