#include <itracks/itracks_Drawings.h>

#include <atomic>
#include <mutex>

namespace itracks
{
namespace
{
std::mutex holderLock;
IconPlaylistItem* holder = nullptr;
std::atomic<bool> holderGone { false };

std::unique_ptr<juce::Drawable> drawing (const char* colour, const char* shapes)
{
    const auto text = juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">")
                      + "<g fill=\"" + colour + "\">" + shapes + "</g></svg>";
    return juce::Drawable::createFromImageData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A beamed pair of notes.
constexpr const char* note = "<circle cx=\"9\" cy=\"24\" r=\"5\"/><circle cx=\"23\" cy=\"21\" r=\"5\"/>"
                             "<rect x=\"12\" y=\"5\" width=\"2.5\" height=\"19\"/><rect x=\"26\" y=\"3\" width=\"2.5\" height=\"18\"/>"
                             "<path d=\"M12 5l16.5-3v4L12 9z\"/>";
constexpr const char* lines = "<rect x=\"4\" y=\"6\" width=\"16\" height=\"3\"/><rect x=\"4\" y=\"13\" width=\"16\" height=\"3\"/>"
                              "<rect x=\"4\" y=\"20\" width=\"11\" height=\"3\"/>";
} // namespace

std::unique_ptr<juce::Drawable> createITunesDrawing() { return drawing ("#d8d8e8", note); }

std::unique_ptr<juce::Drawable> createPlaylistsDrawing()
{
    return drawing ("#d8d8e8", "<rect x=\"3\" y=\"5\" width=\"26\" height=\"3\"/><rect x=\"3\" y=\"12\" width=\"26\" height=\"3\"/>"
                               "<rect x=\"3\" y=\"19\" width=\"14\" height=\"3\"/><circle cx=\"23\" cy=\"25\" r=\"4\"/>"
                               "<rect x=\"25\" y=\"15\" width=\"2\" height=\"10\"/>");
}

IconPlaylistItem::IconPlaylistItem()
    : smart (drawing ("#b0d0ff", (juce::String (lines) + "<path d=\"M24 14l2 5 5 .4-4 3.3 1.3 5-4.3-2.8-4.3 2.8 1.3-5-4-3.3 5-.4z\"/>").toRawUTF8())),
      playlist (drawing ("#d8d8e8", (juce::String (lines) + "<circle cx=\"23\" cy=\"24\" r=\"4\"/><rect x=\"25\" y=\"12\" width=\"2\" height=\"12\"/>").toRawUTF8())),
      folder (drawing ("#e0c070", "<path d=\"M2 7h11l3 3h14v18H2z\"/>"))
{
}

IconPlaylistItem::~IconPlaylistItem()
{
    const std::lock_guard<std::mutex> lock (holderLock);
    holderGone = true;
    holder = nullptr;
}

IconPlaylistItem* IconPlaylistItem::getInstance()
{
    const std::lock_guard<std::mutex> lock (holderLock);
    if (holder == nullptr && ! holderGone)
        holder = new IconPlaylistItem();
    return holder;
}

pipes::RefCountedDrawable* wrapDrawing (std::unique_ptr<juce::Drawable> d)
{
    return d != nullptr ? new pipes::RefCountedDrawable (std::move (d)) : nullptr;
}
} // namespace itracks
