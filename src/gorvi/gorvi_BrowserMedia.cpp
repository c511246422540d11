#include <gorvi/gorvi_BrowserMedia.h>

#include <cstring>

namespace gorvi
{
namespace detail
{
// The table written by cmake/EmbedFiles.cmake from resources/browser.
struct browserMediaEntry
{
    const char* name;
    const unsigned char* data;
    int size;
};

extern const browserMediaEntry browserMedia[];
extern const int browserMediaCount;
}

const void* findBrowserMedia (const char* name, int& size) noexcept
{
    for (int i = 0; i < detail::browserMediaCount; ++i)
        if (std::strcmp (detail::browserMedia[i].name, name) == 0)
        {
            size = detail::browserMedia[i].size;
            return detail::browserMedia[i].data;
        }
    size = 0;
    return nullptr;
}
}
