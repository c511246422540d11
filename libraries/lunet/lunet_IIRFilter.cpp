#include <lunet/lunet_IIRFilter.h>

#include <lunet/lunet_KernelTable.h>
#include <lunet/lunet_Library.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace lunet
{
std::unique_ptr<IIRFilter> IIRFilter::create (IIRFilterDesc* description)
{
    std::unique_ptr<IIRFilter> filter;
    if (Library::acceleratedInForce())
        filter = std::make_unique<IIRFilterIpp>();
    else
        filter = std::make_unique<IIRFilterGeneric>();

    if (description != nullptr)
    {
        if (IIRFilterDesc::computeCoefficients (*description))
            filter->setDescription (*description);
    }
    else
    {
        filter->setDescription (IIRFilterDesc {});
    }
    return filter;
}

//==============================================================================
void IIRFilterGeneric::reset()
{
    states.fill ({});
    directState.fill (0.0);
}

void IIRFilterGeneric::release()
{
    reset();
    sections = 0;
    direct = false;
    enabled = false;
}

void IIRFilterGeneric::setDescription (const IIRFilterDesc& d)
{
    if (d.order <= 0)
        return;

    const int count = std::clamp (static_cast<int> (d.coefficientCount), 0, IIRFilterDesc::maxCoefficients);
    const bool directForm = ! d.biquadForm && d.order > 2 && d.order <= maxOrder && count == 2 * d.order + 2;
    const int a0Index = count / 2;
    const double a0 = count >= 4 ? d.coefficients[static_cast<std::size_t> (a0Index)] : 1.0;
    if (a0 == 0.0 || ! std::isfinite (a0))
        return; // not a filter

    if (directForm)
    {
        if (! direct || order != d.order)
            directState.fill (0.0);
        sections = 0;
    }
    else
    {
        const int wanted = std::min (static_cast<int> (d.order) / 2, maxSections);
        if (direct || wanted != sections)
            states.fill ({});
        sections = wanted;
    }
    direct = directForm;

    coefficients.fill (0.0);
    for (int i = 0; i < count; ++i)
    {
        const double c = d.coefficients[static_cast<std::size_t> (i)];
        coefficients[static_cast<std::size_t> (i)] = (count >= 4 && i != a0Index) ? c / a0 : c;
    }
    coefficientCount = count;
    order = d.order;
    enabled = true;
}

void IIRFilterGeneric::process (float* buffer, int n)
{
    if (! enabled || bypass || buffer == nullptr || n <= 0)
        return;

    if (direct)
    {
        const int N = order;
        const double* b = coefficients.data();
        const double* a = coefficients.data() + N + 1;
        double* s = directState.data();
        for (int i = 0; i < n; ++i)
        {
            const double x = buffer[i];
            double y = b[0] * x + s[0];
            if (std::fabs (y) <= 1.0e-8)
                y = 0.0;
            for (int k = 0; k < N - 1; ++k)
                s[k] = s[k + 1] + b[k + 1] * x - a[k + 1] * y;
            s[N - 1] = b[N] * x - a[N] * y;
            buffer[i] = static_cast<float> (y);
        }
        return;
    }

    const double b0 = coefficients[0], b1 = coefficients[1], b2 = coefficients[2];
    const double a1 = coefficients[4], a2 = coefficients[5];
    for (int s = 0; s < sections; ++s)
    {
        auto& st = states[static_cast<std::size_t> (s)];
        float x1 = st.x1, x2 = st.x2, y1 = st.y1, y2 = st.y2;
        for (int i = 0; i < n; ++i)
        {
            const float x = buffer[i];
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            const float out = std::fabs (y) <= 1.0e-8 ? 0.0f : static_cast<float> (y);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = out;
            buffer[i] = out;
        }
        st = { x1, x2, y1, y2 };
    }
}

//==============================================================================
namespace
{
// Samples within +-1e-25 become +-1e-25 (zero the positive value), so that
// no delay line decays into denormals.
void guardAgainstDenormals (float* buffer, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Four at a time, the same choice made by masks.
    const __m128 bound = _mm_set1_ps (1.0e-25f), signBit = _mm_set1_ps (-0.0f);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps (buffer + i);
        const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (signBit, v), bound);
        const __m128 negative = _mm_cmplt_ps (v, _mm_setzero_ps());
        const __m128 tiny = _mm_or_ps (bound, _mm_and_ps (negative, signBit));
        _mm_storeu_ps (buffer + i, _mm_or_ps (_mm_and_ps (small, tiny), _mm_andnot_ps (small, v)));
    }
#endif
    for (; i < n; ++i)
    {
        const float v = buffer[i];
        const float tiny = v < 0.0f ? -1.0e-25f : 1.0e-25f;
        buffer[i] = std::fabs (v) < 1.0e-25f ? tiny : v;
    }
}
} // namespace

void IIRFilterIpp::reset()
{
    cascadeState.fill (0.0);
    directState.fill (0.0);
}

void IIRFilterIpp::release()
{
    reset();
    built = false;
    builtBiquad = false;
    builtOrder = 0;
    builtSections = 0;
    runSections = 0;
    enabled = false;
}

void IIRFilterIpp::setDescription (const IIRFilterDesc& d)
{
    if (d.order < 1)
        return;

    const bool biquad = d.biquadForm;
    int sectionCount = 0, directOrder = 0;
    if (biquad)
    {
        if (d.coefficientCount < 6 || d.coefficients[3] == 0.0 || ! std::isfinite (d.coefficients[3]))
            return;
        sectionCount = std::clamp (static_cast<int> (d.sections), 1, maxSections);
    }
    else
    {
        const int count = std::min (static_cast<int> (d.coefficientCount), IIRFilterDesc::maxCoefficients);
        directOrder = count / 2 - 1;
        if (directOrder < 1 || directOrder > maxOrder)
            return;
        const double a0 = d.coefficients[static_cast<std::size_t> (directOrder + 1)];
        if (a0 == 0.0 || ! std::isfinite (a0))
            return;
    }

    clearCoefficients();
    taps.fill (0.0);
    if (biquad)
    {
        const double a0 = d.coefficients[3];
        for (int s = 0; s < sectionCount; ++s)
        {
            for (int j = 0; j < 6; ++j)
                coefficients[static_cast<std::size_t> (6 * s + j)] = d.coefficients[static_cast<std::size_t> (j)];
            double* t = taps.data() + 5 * s;
            t[0] = d.coefficients[0] / a0;
            t[1] = d.coefficients[1] / a0;
            t[2] = d.coefficients[2] / a0;
            t[3] = d.coefficients[4] / a0;
            t[4] = d.coefficients[5] / a0;
        }
        coefficientCount = 6 * sectionCount;
    }
    else
    {
        const int count = 2 * directOrder + 2;
        const double a0 = d.coefficients[static_cast<std::size_t> (directOrder + 1)];
        for (int j = 0; j < count; ++j)
            coefficients[static_cast<std::size_t> (j)] = d.coefficients[static_cast<std::size_t> (j)];
        for (int j = 0; j <= directOrder; ++j)
            taps[static_cast<std::size_t> (j)] = d.coefficients[static_cast<std::size_t> (j)] / a0;
        for (int j = 1; j <= directOrder; ++j)
            taps[static_cast<std::size_t> (directOrder + j)] = d.coefficients[static_cast<std::size_t> (directOrder + 1 + j)] / a0;
        coefficientCount = count;
    }

    // A direct form of order 2 has the taps of one section (b0 b1 b2 a1 a2) and runs as one.
    runSections = biquad ? sectionCount : (directOrder == 2 ? 1 : 0);
    if (runSections > 0)
        computeBlockMatrices();

    const int structureOrder = biquad ? d.order : directOrder;
    if (! built || builtBiquad != biquad || builtOrder != structureOrder || builtSections != sectionCount)
    {
        reset();
        built = true;
        builtBiquad = biquad;
        builtOrder = structureOrder;
        builtSections = sectionCount;
    }
    order = d.order;
    enabled = true;
}

void IIRFilterIpp::process (float* buffer, int n)
{
    if (! enabled || bypass || buffer == nullptr || n <= 0)
        return;

    if (! built || runSections == 0)
        guardAgainstDenormals (buffer, n);
    if (! built)
        return;
    if (runSections > 0)
        processCascade (buffer, n); // the first section guards its input as it reads it
    else
        processDirect (buffer, n);
}

void IIRFilterIpp::computeBlockMatrices() noexcept
{
    // Transposed direct form II as a state space: s = (z1, z2),
    // y = z1 + b0 x, s' = A s + B x.
    const double b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[3], a2 = taps[4];
    block.b0 = b0;
    block.b1 = b1;
    block.b2 = b2;
    block.a1 = a1;
    block.a2 = a2;

    // The poles' radius (the roots of z^2 + a1 z + a2), and how long its
    // decay takes to 1e-30, in whole blocks of four samples.
    const double discriminant = a1 * a1 - 4.0 * a2;
    const double radius = discriminant < 0.0 ? std::sqrt (a2)
                                             : 0.5 * (std::fabs (a1) + std::sqrt (discriminant));
    block.warmUp = 0;
    if (radius == 0.0)
        block.warmUp = 4;
    else if (std::isfinite (radius) && radius < 1.0)
    {
        const double samples = std::ceil (std::log (1.0e-30) / std::log (radius));
        if (samples < (double) (1 << 24))
            block.warmUp = ((int) samples + 3) & ~3;
    }
    const double A[2][2] = { { -a1, 1.0 }, { -a2, 0.0 } };
    const double B[2] = { b1 - a1 * b0, b2 - a2 * b0 };

    // powers[k] = A^k
    double powers[5][2][2];
    powers[0][0][0] = 1.0; powers[0][0][1] = 0.0; powers[0][1][0] = 0.0; powers[0][1][1] = 1.0;
    for (int k = 1; k <= 4; ++k)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                powers[k][r][c] = A[r][0] * powers[k - 1][0][c] + A[r][1] * powers[k - 1][1][c];

    for (int k = 0; k < 4; ++k)
    {
        // C A^k with C = (1, 0)
        block.ys[k][0] = powers[k][0][0];
        block.ys[k][1] = powers[k][0][1];
        for (int j = 0; j < 4; ++j)
        {
            if (j < k)
            {
                const auto& P = powers[k - 1 - j];
                block.yx[k][j] = P[0][0] * B[0] + P[0][1] * B[1];
            }
            else
                block.yx[k][j] = j == k ? b0 : 0.0;
        }
    }
    for (int r = 0; r < 2; ++r)
    {
        block.sa[r][0] = powers[4][r][0];
        block.sa[r][1] = powers[4][r][1];
        for (int j = 0; j < 4; ++j)
        {
            const auto& P = powers[3 - j];
            block.sx[r][j] = P[r][0] * B[0] + P[r][1] * B[1];
        }
    }
}

void IIRFilterIpp::processCascade (float* buffer, int n) noexcept
{
    // All sections share one set of taps; each runs over the whole buffer. The
    // section routine comes from the kernel table, which holds an AVX2 build of
    // it on processors that have AVX2.
    const auto run = detail::kernelTable.runIirSection;
    for (int s = 0; s < runSections; ++s)
        run (buffer, n, block, cascadeState[static_cast<std::size_t> (2 * s)], cascadeState[static_cast<std::size_t> (2 * s + 1)],
             s == 0);
}

namespace
{
// The direct form of one fixed order: taps and delay line in locals, so that
// the compiler keeps them in registers and unrolls the tap loop. Each output
// is computed with the same operations, in the same order, as the general loop.
template <int N>
void runDirectForm (float* buffer, int n, const double* b, const double* a, double* state) noexcept
{
    constexpr auto size = static_cast<std::size_t> (N);
    double bt[size + 1], at[size + 1], s[size];
    for (int k = 0; k <= N; ++k)
    {
        bt[k] = b[k];
        at[k] = a[k];
    }
    for (int k = 0; k < N; ++k)
        s[k] = state[k];
    for (int i = 0; i < n; ++i)
    {
        const double x = buffer[i];
        const double y = bt[0] * x + s[0];
        for (int k = 0; k < N - 1; ++k)
            s[k] = s[k + 1] + bt[k + 1] * x - at[k + 1] * y;
        s[N - 1] = bt[N] * x - at[N] * y;
        buffer[i] = static_cast<float> (y);
    }
    for (int k = 0; k < N; ++k)
        state[k] = s[k];
}

void runDirectFormOfAnyOrder (float* buffer, int n, int N, const double* b, const double* a, double* s) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const double x = buffer[i];
        const double y = b[0] * x + s[0];
        for (int k = 0; k < N - 1; ++k)
            s[k] = s[k + 1] + b[k + 1] * x - a[k + 1] * y;
        s[N - 1] = b[N] * x - a[N] * y;
        buffer[i] = static_cast<float> (y);
    }
}
} // namespace

void IIRFilterIpp::processDirect (float* buffer, int n) noexcept
{
    const int N = builtOrder;
    const double* b = taps.data();
    const double* a = taps.data() + N; // a[1] .. a[N]
    double* s = directState.data();
    switch (N)
    {
        case 3: runDirectForm<3> (buffer, n, b, a, s); break;
        case 4: runDirectForm<4> (buffer, n, b, a, s); break;
        case 5: runDirectForm<5> (buffer, n, b, a, s); break;
        case 6: runDirectForm<6> (buffer, n, b, a, s); break;
        case 8: runDirectForm<8> (buffer, n, b, a, s); break;
        case 10: runDirectForm<10> (buffer, n, b, a, s); break;
        case 12: runDirectForm<12> (buffer, n, b, a, s); break;
        default: runDirectFormOfAnyOrder (buffer, n, N, b, a, s); break;
    }
}

//==============================================================================
int IIRFilterIpp::appendStages (IirChainStage* stages, int room) noexcept
{
    if (! enabled || bypass)
        return 0; // process() leaves the buffer as it is
    if (! built)
        return -1;

    const int count = runSections > 0 ? runSections : 1;
    if (count > room)
        return -1;
    for (int s = 0; s < count; ++s)
    {
        auto& stage = stages[s];
        stage.guardsInput = s == 0; // process() keeps the filter's input off denormals, not its sections' inputs
        if (runSections > 0)
        {
            // Every section has the taps b0 b1 b2 a1 a2 of the first one.
            stage.order = 2;
            stage.b = taps.data();
            stage.a = taps.data() + 2;
            stage.state = cascadeState.data() + 2 * s;
        }
        else
        {
            stage.order = builtOrder;
            stage.b = taps.data();
            stage.a = taps.data() + builtOrder;
            stage.state = directState.data();
        }
    }
    return count;
}

void IIRFilter::processStereoChain (IIRFilter* const* left, IIRFilter* const* right, int stages, float* leftBuffer,
                                    float* rightBuffer, int n)
{
    if (left == nullptr || right == nullptr || leftBuffer == nullptr || rightBuffer == nullptr || n <= 0 || stages <= 0)
        return;

    constexpr int room = 4;
    IirChainStage leftStages[room], rightStages[room];
    int count = 0;
    bool sideBySide = stages <= room;
    for (int k = 0; k < stages && sideBySide; ++k)
    {
        auto* l = left[k] != nullptr ? left[k]->accelerated() : nullptr;
        auto* r = right[k] != nullptr ? right[k]->accelerated() : nullptr;
        if (l == nullptr || r == nullptr)
        {
            sideBySide = false;
            break;
        }
        const int added = l->appendStages (leftStages + count, room - count);
        const int matching = r->appendStages (rightStages + count, room - count);
        sideBySide = added >= 0 && added == matching;
        for (int s = 0; sideBySide && s < added; ++s)
            sideBySide = leftStages[count + s].order == rightStages[count + s].order
                         && leftStages[count + s].guardsInput == rightStages[count + s].guardsInput;
        count += std::max (added, 0);
    }

    if (sideBySide && (count == 0 || detail::kernelTable.runIirStereoChain (leftStages, rightStages, count, leftBuffer, rightBuffer, n)))
        return;

    for (int k = 0; k < stages; ++k)
    {
        if (left[k] != nullptr)
            left[k]->process (leftBuffer, n);
        if (right[k] != nullptr)
            right[k]->process (rightBuffer, n);
    }
}

//==============================================================================
IIRFilter* IIRFilterHolder::get()
{
    if (filter == nullptr)
        filter = IIRFilter::create (nullptr);
    return filter.get();
}

void IIRFilterHolder::reset()
{
    if (filter != nullptr)
        filter->release();
    filter.reset();
}
}
