// MediaInfoLib is compiled with -DUNICODE; this object keeps that to itself.
#include <MediaInfo/MediaInfo.h>
#include <ZenLib/Ztring.h>

#include <string>

long long mediaInfoDurationMs (const std::string& utf8Path)
{
    MediaInfoLib::MediaInfo info;
    if (info.Open (ZenLib::Ztring().From_UTF8 (utf8Path)) == 0)
        return -1;
    const auto text = ZenLib::Ztring (info.Get (MediaInfoLib::Stream_General, 0, __T ("Duration"))).To_UTF8();
    info.Close();
    return text.empty() ? -1 : std::stoll (text);
}
