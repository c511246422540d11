#pragma once

// An IIR filter that filters float buffers in place with the coefficients of a
// finished description (lunet::IIRFilterDesc). The implementation follows the
// kernel set in force: lunet::IIRFilterIpp under the accelerated set,
// lunet::IIRFilterGeneric under the generic set.
//
// One filter per channel, used by one thread at a time. process() neither
// allocates nor locks; neither does setDescription() (the delay line lives in
// the object), so responses can be changed on the audio thread. Between two
// setDescription() calls of the same structure the delay line carries over.

#include <lunet/lunet_IIRFilterDesc.h>
#include <lunet/lunet_KernelTable.h>

#include <array>
#include <cstdint>
#include <memory>

namespace lunet
{
class IIRFilterIpp;

class IIRFilter
{
public:
    virtual ~IIRFilter() = default;

    /** Clears the delay line. */
    virtual void reset() = 0;

    /** Filters n floats in place (nothing while disabled or bypassed). */
    virtual void process (float* buffer, int n) = 0;

    /** Takes the description's coefficients; a description of order <= 0 is ignored. */
    virtual void setDescription (const IIRFilterDesc& description) = 0;

    /** Frees the per-structure state and disables the filter. */
    virtual void release() = 0;

    /** Sets the coefficients to 0. */
    virtual void clearCoefficients() { coefficients.fill (0.0); }

    /** Filters two channels through the same chain of filters in one pass:
        at stage k, left[k] filters leftBuffer and right[k] filters
        rightBuffer, each keeping its own delay line, as if every filter had
        processed its buffer in turn. Accelerated chains whose left and right
        filters match in structure run side by side in one loop when the
        chain, with each biquad section counted as a stage, is one stage
        (direct form of order 2 to 12) or one of the pairs (10, 2) and (6, 6):
        a direct form then gives the samples of process() (exactly under the
        SSE2 kernels; the AVX2 variant fuses products and sums, equal up to
        rounding) and a biquad section its transposed direct form, equal to
        process() up to rounding. Any other chain runs filter by filter. */
    static void processStereoChain (IIRFilter* const* left, IIRFilter* const* right, int stages, float* leftBuffer,
                                    float* rightBuffer, int n);

    /** Creates the filter of the kernel set in force. With a description, first
        computes its coefficients (the caller's record is updated) and applies it
        when that succeeds; without one, starts from an empty description. */
    static std::unique_ptr<IIRFilter> create (IIRFilterDesc* description = nullptr);

    bool isEnabled() const noexcept { return enabled; }
    bool isBypassed() const noexcept { return bypass; }
    void setBypass (bool shouldBypass) noexcept { bypass = shouldBypass; }
    int getOrder() const noexcept { return order; }
    int getCoefficientCount() const noexcept { return coefficientCount; }
    const std::array<double, IIRFilterDesc::maxCoefficients>& getCoefficients() const noexcept { return coefficients; }

protected:
    IIRFilter() = default;

    /** The accelerated filter behind this object, or null. */
    virtual IIRFilterIpp* accelerated() noexcept { return nullptr; }

    bool enabled = false;
    bool bypass = false;
    std::int32_t order = -1;
    std::int32_t coefficientCount = 0;
    std::array<double, IIRFilterDesc::maxCoefficients> coefficients {};

private:
    IIRFilter (const IIRFilter&) = delete;
    IIRFilter& operator= (const IIRFilter&) = delete;
};

/** Plain-code filter. A biquad description (one section, or a cascade of
    identical sections) runs section after section over the buffer in float
    state with double arithmetic, flushing results within +-1e-8 to 0; a
    direct-form description above order 2 runs as one direct-form filter. */
class IIRFilterGeneric final : public IIRFilter
{
public:
    IIRFilterGeneric() = default;
    ~IIRFilterGeneric() override { release(); }

    void reset() override;
    void process (float* buffer, int n) override;
    void setDescription (const IIRFilterDesc& description) override;
    void release() override;

    int sectionCount() const noexcept { return sections; }

private:
    static constexpr int maxSections = IIRFilterDesc::maxCoefficients / 2;
    static constexpr int maxOrder = (IIRFilterDesc::maxCoefficients - 2) / 2;

    struct SectionState { float x1 = 0, x2 = 0, y1 = 0, y2 = 0; };

    int sections = 0;       // biquad sections in use
    bool direct = false;    // direct-form filter of order above 2
    std::array<SectionState, maxSections> states {};
    std::array<double, maxOrder> directState {};
};

/** The accelerated filter: direct form of any order up to 23 or a cascade of up
    to 8 biquads, in transposed direct form (sections stepped four samples at a
    time in state-space form) with double taps and delay line on
    float data. A section runs a long buffer (many times its poles' decay)
    as eight parts side by side, each but the first started early from rest
    so that it meets the running state; the samples are those of running
    straight through up to rounding. Samples within
    +-1e-25 are replaced by +-1e-25 before filtering so that the delay line
    never decays into denormals. */
class IIRFilterIpp final : public IIRFilter
{
public:
    IIRFilterIpp() = default;
    ~IIRFilterIpp() override { release(); }

    void reset() override;
    void process (float* buffer, int n) override;
    void setDescription (const IIRFilterDesc& description) override;
    void release() override;

    bool isBuilt() const noexcept { return built; }
    int builtSectionCount() const noexcept { return builtSections; }

protected:
    IIRFilterIpp* accelerated() noexcept override { return this; }

private:
    friend class IIRFilter; // processStereoChain

    /** Appends the filter's recursions to stages (at most `room`); returns
        how many, or -1 when the filter cannot run in a chain. */
    int appendStages (IirChainStage* stages, int room) noexcept;

    static constexpr int maxSections = IIRFilterDesc::maxCoefficients / 6;
    static constexpr int maxOrder = (IIRFilterDesc::maxCoefficients - 2) / 2;

    void processCascade (float* buffer, int n) noexcept;
    void processDirect (float* buffer, int n) noexcept;
    void computeBlockMatrices() noexcept;

    bool built = false;
    int runSections = 0; // sections run by processCascade (a direct form of order 2 runs as one)
    IirSectionBlock block {}; // the section of a cascade (all sections share it)
    bool builtBiquad = false;
    int builtOrder = 0;
    int builtSections = 0;

    // Normalised taps (a0 = 1): per section b0 b1 b2 a1 a2, or b0..bN a1..aN.
    std::array<double, IIRFilterDesc::maxCoefficients> taps {};
    std::array<double, 2 * maxSections> cascadeState {};
    std::array<double, maxOrder> directState {};
};

/** Owns one filter; get() creates it from an empty description on first use. */
class IIRFilterHolder
{
public:
    IIRFilterHolder() = default;
    ~IIRFilterHolder() { reset(); }

    /** The held filter, created on first use. */
    IIRFilter* get();

    /** The held filter or null, without creating one. */
    IIRFilter* peek() const noexcept { return filter.get(); }

    /** Releases and deletes the held filter. */
    void reset();

private:
    std::unique_ptr<IIRFilter> filter;
};
}
