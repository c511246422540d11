#pragma once

#include <cstdint>

namespace lube
{
/** The width bounds a value type or object proposes for a table column, in
    pixels; -1 in minimum or maximum means no bound. */
class ColumnWidths
{
public:
    ColumnWidths() = default;
    ColumnWidths (int32_t minimumWidth, int32_t preferredWidth, int32_t maximumWidth) noexcept
        : minimum (minimumWidth), maximum (maximumWidth), preferred (preferredWidth)
    {
    }

    void set (int32_t minimumWidth, int32_t preferredWidth, int32_t maximumWidth) noexcept
    {
        minimum = minimumWidth;
        preferred = preferredWidth;
        maximum = maximumWidth;
    }

    /** Preferred becomes w; a set minimum above w or a set maximum below w
        becomes w. */
    void setPreferred (int32_t w) noexcept
    {
        preferred = w;
        if (minimum >= 0 && minimum > w)
            minimum = w;
        if (maximum >= 0 && maximum < w)
            maximum = w;
    }

    int32_t getMinimum() const noexcept { return minimum; }
    int32_t getMaximum() const noexcept { return maximum; }
    int32_t getPreferred() const noexcept { return preferred; }

private:
    int32_t minimum = -1;
    int32_t maximum = -1;
    int32_t preferred = 0;
};
}
