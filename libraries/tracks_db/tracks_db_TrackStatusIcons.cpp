#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <core/core_AtShutdown.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <mutex>

namespace druvo
{
namespace
{
std::mutex setLock;
std::atomic<TrackStatusIcons*> theSet { nullptr };
bool everMade = false;

// The drawings: small shapes in one colour each, on the sizes the icons are
// declared with.
juce::String node (const char* colour, const char* shape)
{
    return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">")
           + "<g fill=\"" + colour + "\">" + shape + "</g></svg>";
}

juce::String small (const char* colour, const char* shape)
{
    return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">")
           + "<g fill=\"" + colour + "\">" + shape + "</g></svg>";
}

juce::String drawingOf (int slot)
{
    using I = TrackStatusIcons;
    static const char* folder = "<path d=\"M2 7h11l3 3h14v18H2z\"/>";
    static const char* disc = "<circle cx=\"16\" cy=\"16\" r=\"13\"/>";
    static const char* list = "<rect x=\"5\" y=\"6\" width=\"22\" height=\"4\"/><rect x=\"5\" y=\"14\" width=\"22\" height=\"4\"/>"
                              "<rect x=\"5\" y=\"22\" width=\"22\" height=\"4\"/>";
    static const char* dot = "<circle cx=\"8\" cy=\"8\" r=\"6\"/>";
    switch (slot)
    {
        case I::collectionNode:   return node ("#d0d0d0", disc);
        case I::collectionChild1: return node ("#a0c0ff", disc);
        case I::musicChild0:      return node ("#80a0e0", list);
        case I::musicChild2:      return node ("#a080e0", list);
        case I::musicChild1:      return node ("#e0a080", list);
        case I::trackListFolder:  return node ("#e0c060", folder);
        case I::autoplayList:     return node ("#60c0a0", "<path d=\"M8 5l18 11L8 27z\"/>");
        case I::prepareList:      return node ("#c0c060", list);
        case I::collectionChild2: return node ("#a0e0a0", disc);
        case I::playlist:         return node ("#c0c0c0", list);
        case I::collectionChild3: return node ("#e0a0a0", disc);
        case I::smartPlaylist:    return node ("#60a0e0", "<path d=\"M16 3l4 9 9 1-7 6 2 10-8-5-8 5 2-10-7-6 9-1z\"/>");
        case I::collectionChild4: return node ("#e0e0a0", disc);
        case I::sampleBank:       return node ("#c080c0", "<rect x=\"4\" y=\"4\" width=\"10\" height=\"10\"/><rect x=\"18\" y=\"4\" width=\"10\" height=\"10\"/>"
                                                          "<rect x=\"4\" y=\"18\" width=\"10\" height=\"10\"/><rect x=\"18\" y=\"18\" width=\"10\" height=\"10\"/>");
        case I::collectionChild5: return node ("#a0e0e0", disc);
        case I::analysisCrashed:  return small ("#e04040", "<path d=\"M3 3h10v10H3z\"/>");
        case I::analysisExisting: return small ("#40c040", dot);
        case I::analysisMissing:  return small ("#808080", "<circle cx=\"8\" cy=\"8\" r=\"5\" fill=\"none\" stroke=\"#808080\" stroke-width=\"2\"/>");
        case I::analysisQueued:   return small ("#e0c040", dot);
        case I::analysisStarted:  return small ("#4080e0", dot);
        case I::missingFile:      return small ("#e08020", "<path d=\"M8 1l7 14H1z\"/>");
        case I::sandboxFailure:
            return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"510\" height=\"510\" viewBox=\"0 0 510 510\">"
                   "<path fill=\"#e04040\" d=\"M255 20l235 470H20z\"/></svg>";
        case I::played:           return small ("#909090", "<path d=\"M2 8l4 4 8-8-2-2-6 6-2-2z\"/>");
        case I::playingOne:       return small ("#40c0ff", "<path d=\"M4 2l10 6-10 6z\"/>");
        case I::playingOther:     return small ("#40ff80", "<path d=\"M4 2l10 6-10 6z\"/>");
        case I::playingThree:     return small ("#ffc040", "<path d=\"M4 2l10 6-10 6z\"/>");
        case I::analysis:         return node ("#c0c0c0", "<path d=\"M2 16h5l3-9 4 18 4-14 3 5h9v2h-10l-2-3-4 14-4-18-2 7H2z\"/>");
        case I::information:      return node ("#c0c0c0", "<circle cx=\"16\" cy=\"8\" r=\"3\"/><rect x=\"13\" y=\"13\" width=\"6\" height=\"15\"/>");
        default:                  return {};
    }
}
}

TrackStatusIcons* TrackStatusIcons::getInstance()
{
    if (auto* set = theSet.load (std::memory_order_acquire))
        return set;
    const std::lock_guard<std::mutex> lock (setLock);
    if (theSet.load() == nullptr && ! everMade)
    {
        everMade = true;
        theSet.store (new TrackStatusIcons(), std::memory_order_release);
        core::callAtShutdown (&TrackStatusIcons::deleteInstance);
    }
    return theSet.load();
}

void TrackStatusIcons::deleteInstance()
{
    const std::lock_guard<std::mutex> lock (setLock);
    everMade = true;
    delete theSet.exchange (nullptr);
}

core::Ref<pipes::RefCountedDrawable> TrackStatusIcons::getIcon (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return {};
    if (mustBuild[(size_t) slot])
    {
        mustBuild[(size_t) slot] = false;
        const auto text = drawingOf (slot);
        std::unique_ptr<juce::Drawable> drawable;
        if (text.isNotEmpty())
            drawable = juce::Drawable::createFromImageData (text.toRawUTF8(), text.getNumBytesAsUTF8());
        if (drawable != nullptr)
        {
            icons[(size_t) slot] = new pipes::RefCountedDrawable (std::move (drawable));
            ++numBuilt;
        }
        else
            icons[(size_t) slot] = nullptr;
    }
    return icons[(size_t) slot];
}

core::Ref<pipes::RefCountedDrawable> TrackStatusIcons::getAnalysisStatusIcon (int kind)
{
    switch (kind)
    {
        case 1: return getIcon (analysisMissing);
        case 2: return getIcon (analysisQueued);
        case 3: return getIcon (analysisStarted);
        case 4: return getIcon (analysisCrashed);
        case 5: return getIcon (analysisExisting);
        default: return {};
    }
}

core::Ref<pipes::RefCountedDrawable> TrackStatusIcons::getPlayingIcon (float parameter)
{
    if (parameter == 1.0f)
        return getIcon (playingOne);
    if (parameter == 3.0f)
        return getIcon (playingThree);
    return getIcon (playingOther);
}
}
