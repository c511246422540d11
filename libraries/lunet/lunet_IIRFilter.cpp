#include <lunet/lunet_IIRFilter.h>

#include <lunet/lunet_Library.h>

#include <algorithm>
#include <cmath>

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

    for (int i = 0; i < n; ++i)
    {
        const float v = buffer[i];
        const float tiny = v < 0.0f ? -1.0e-25f : 1.0e-25f;
        buffer[i] = std::fabs (v) < 1.0e-25f ? tiny : v;
    }

    if (! built)
        return;
    if (builtBiquad)
        processCascade (buffer, n);
    else
        processDirect (buffer, n);
}

void IIRFilterIpp::processCascade (float* buffer, int n) noexcept
{
    const int count = builtSections;
    if (count == 1)
    {
        const double b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[3], a2 = taps[4];
        double z1 = cascadeState[0], z2 = cascadeState[1];
        for (int i = 0; i < n; ++i)
        {
            const double x = buffer[i];
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            buffer[i] = static_cast<float> (y);
        }
        cascadeState[0] = z1;
        cascadeState[1] = z2;
        return;
    }

    if (count == 2)
    {
        const double* t = taps.data();
        double z1 = cascadeState[0], z2 = cascadeState[1], w1 = cascadeState[2], w2 = cascadeState[3];
        for (int i = 0; i < n; ++i)
        {
            const double x = buffer[i];
            const double y = t[0] * x + z1;
            z1 = t[1] * x - t[3] * y + z2;
            z2 = t[2] * x - t[4] * y;
            const double u = t[5] * y + w1;
            w1 = t[6] * y - t[8] * u + w2;
            w2 = t[7] * y - t[9] * u;
            buffer[i] = static_cast<float> (u);
        }
        cascadeState[0] = z1;
        cascadeState[1] = z2;
        cascadeState[2] = w1;
        cascadeState[3] = w2;
        return;
    }

    double z[2 * maxSections];
    std::copy (cascadeState.begin(), cascadeState.begin() + 2 * count, z);
    for (int i = 0; i < n; ++i)
    {
        double x = buffer[i];
        for (int s = 0; s < count; ++s)
        {
            const double* t = taps.data() + 5 * s;
            const double y = t[0] * x + z[2 * s];
            z[2 * s] = t[1] * x - t[3] * y + z[2 * s + 1];
            z[2 * s + 1] = t[2] * x - t[4] * y;
            x = y;
        }
        buffer[i] = static_cast<float> (x);
    }
    std::copy (z, z + 2 * count, cascadeState.begin());
}

void IIRFilterIpp::processDirect (float* buffer, int n) noexcept
{
    const int N = builtOrder;
    const double* b = taps.data();
    const double* a = taps.data() + N; // a[1] .. a[N]
    double* s = directState.data();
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
