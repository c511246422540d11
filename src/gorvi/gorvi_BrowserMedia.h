#pragma once

// The browser's built-in pictures (SVG drawings and one PNG), by file name.

namespace gorvi
{
/** The bytes of a built-in picture and their number; null (size 0) for a
    name that is not built in. */
const void* findBrowserMedia (const char* name, int& size) noexcept;
}
