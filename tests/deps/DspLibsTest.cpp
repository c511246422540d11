#include <gtest/gtest.h>

#include <fftw3.h>
#include <rubberband/RubberBandStretcher.h>
#include <samplerate.h>

#include <cmath>
#include <vector>

TEST (Fftw, FindsTheBinOfASine)
{
    const int n = 4096;
    float* in = fftwf_alloc_real (n);
    fftwf_complex* out = fftwf_alloc_complex (n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d (n, in, out, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i)
        in[i] = std::sin (2.0f * 3.14159265f * 1000.0f * (float) i / 44100.0f) * (0.5f - 0.5f * std::cos (2.0f * 3.14159265f * (float) i / (float) n));
    fftwf_execute (plan);
    int best = 0;
    float bestMagnitude = 0;
    for (int k = 0; k <= n / 2; ++k)
    {
        const float m = std::hypot (out[k][0], out[k][1]);
        if (m > bestMagnitude) { bestMagnitude = m; best = k; }
    }
    fftwf_destroy_plan (plan);
    fftwf_free (in);
    fftwf_free (out);
    EXPECT_NEAR (best * 44100.0 / n, 1000.0, 44100.0 / n);
}

TEST (RubberBand, StretchesTimeInRealTimeMode)
{
    using RB = RubberBand::RubberBandStretcher;
    RB stretcher (44100, 2, RB::OptionProcessRealTime | RB::OptionPitchHighConsistency, 1.10, 1.0);
    const int block = 512;
    std::vector<float> left (block), right (block);
    const float* in[] = { left.data(), right.data() };
    std::vector<float> outL (4096), outR (4096);
    float* out[] = { outL.data(), outR.data() };
    size_t produced = 0;
    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < block; ++i)
            left[(size_t) i] = right[(size_t) i] = std::sin ((float) (b * block + i) * 0.05f);
        stretcher.process (in, block, false);
        while (stretcher.available() > 0)
            produced += stretcher.retrieve (out, std::min ((size_t) stretcher.available(), outL.size()));
    }
    EXPECT_GT (stretcher.getEngineVersion(), 1);
    // 200 blocks stretched by 1.1 less the start latency.
    EXPECT_GT (produced, (size_t) (200 * block * 1.1 * 0.9));
}

TEST (LibSamplerate, ConvertsARate)
{
    std::vector<float> in (4800, 0.5f), out (4410 + 64);
    SRC_DATA data {};
    data.data_in = in.data();
    data.input_frames = 4800;
    data.data_out = out.data();
    data.output_frames = (long) out.size();
    data.src_ratio = 44100.0 / 48000.0;
    ASSERT_EQ (src_simple (&data, SRC_SINC_FASTEST, 1), 0);
    EXPECT_NEAR ((double) data.output_frames_gen, 4410.0, 64.0);
}
