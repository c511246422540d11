#include <tracks/tracks_TrackQuality.h>
#include <tracks/tracks_RepositoryLookAndFeel.h>

#include <core/core_AtShutdown.h>
#include <core/core_Singleton.h>

#include <lube/types/lube_ColumnWidths.h>
#include <lube/objects/lube_EnumerablePopupMenuValueEditor.h>
#include <lube/types/lube_Style.h>
#include <lube/text/lube_TokenReaders.h>

#include <skarn/skarn_GraphicsHelpers.h>
#include <lube/text/lube_TokenStream.h>

namespace tracks
{
namespace
{
core::Singleton<TrackQualityRegistry>& qualityRegistryHolder()
{
    static core::Singleton<TrackQualityRegistry> h (core::Singleton<TrackQualityRegistry>::AfterDeletion::refuse);
    return h;
}
}

TrackQualityRegistry* TrackQualityRegistry::getInstance()
{
    return qualityRegistryHolder().get ([] {
        // The module's shut-down deletes it; a process that never runs that
        // (a test program) still leaves none behind.
        core::callAtShutdown (&TrackQualityRegistry::deleteInstance);
        return new TrackQualityRegistry();
    });
}

void TrackQualityRegistry::deleteInstance()
{
    qualityRegistryHolder().deleteInstance();
}

int TrackQualityRegistry::add (const TrackQualityRef& level, int id)
{
    const auto code = level->getCode();
    levels.push_back (level);
    members.insert (level.get());
    byId[id] = level;
    idOfLevel[level.get()] = id;
    byCode[code] = level;
    codeOfLevel[level.get()] = code;
    return (int) levels.size() - 1;
}

TrackQualityRef TrackQualityRegistry::get (int id) const
{
    const auto it = byId.find (id);
    return it != byId.end() ? it->second : TrackQualityRef();
}

int TrackQualityRegistry::findLevel (const stuff::Row& track) const
{
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if ((*it)->accepts (track))
        {
            const auto found = idOfLevel.find (it->get());
            return found != idOfLevel.end() ? found->second : 0;
        }
    return 0;
}

int TrackQualityRegistry::idOf (const juce::String& code) const
{
    const auto it = byCode.find (code);
    if (it == byCode.end())
        return 0;
    const auto id = idOfLevel.find (it->second.get());
    return id != idOfLevel.end() ? id->second : 0;
}

int TrackQualityRegistry::idAt (int position) const
{
    if (position < 0 || position >= (int) levels.size())
        return 0;
    const auto it = idOfLevel.find (levels[(size_t) position].get());
    return it != idOfLevel.end() ? it->second : 0;
}

int TrackQualityRegistry::indexOf (const TrackQuality* level) const
{
    if (level == nullptr || members.count (level) == 0)
        return -1;
    if (const auto cached = positionCache.find (level); cached != positionCache.end())
        return cached->second;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].get() == level)
        {
            positionCache[level] = (int) i;
            return (int) i;
        }
    return -1;
}

int TrackQualityRegistry::indexOfId (int id) const
{
    return indexOf (get (id).get());
}

juce::String TrackQualityRegistry::codeOf (int id) const
{
    const auto level = get (id);
    if (level == nullptr)
        return {};
    const auto it = codeOfLevel.find (level.get());
    return it != codeOfLevel.end() ? it->second : juce::String();
}

void TrackQualityRegistry::clear()
{
    levels.clear();
    positionCache.clear();
    members.clear();
    byId.clear();
    idOfLevel.clear();
    byCode.clear();
    codeOfLevel.clear();
}

//==============================================================================
namespace
{
const TrackQualityRegistry* levels()
{
    return TrackQualityRegistry::getInstance();
}
}

lube::Index TrackQualityType::getNumItems (const Data&) const
{
    const auto* r = levels();
    return lube::Index (r != nullptr ? r->getNumLevels() : 0);
}

lube::Index TrackQualityType::getItemIndex (const Data& data) const
{
    const auto* r = levels();
    return lube::Index (r != nullptr ? r->indexOfId (read (data)) : -1);
}

void TrackQualityType::setItemIndex (Data& data, lube::Index index) const
{
    const auto* r = levels();
    if (r == nullptr || index.get() < 0 || index.get() >= r->getNumLevels())
        return;
    data.setInt32 (r->idAt ((int) index.get()));
}

juce::String TrackQualityType::serialize (const Data& data) const
{
    // An id without a level writes its number, which reads back as nothing.
    const auto* r = levels();
    const auto code = r != nullptr ? r->codeOf (read (data)) : juce::String();
    return code.isNotEmpty() ? code : juce::String (read (data));
}

bool TrackQualityType::parse (Data& data, lube::TokenStream& stream) const
{
    if (stream.peek() != lube::tokenkinds::identifier)
        return false;
    juce::String word;
    stream.next (word);
    const auto* r = levels();
    const int id = r != nullptr ? r->idOf (word) : 0;
    if (id == 0)
        return false;
    data.setInt32 (id);
    return true;
}

std::unique_ptr<lube::ValueEditor> TrackQualityType::createEditor (const Data&) const
{
    return std::make_unique<lube::EnumerablePopupMenuValueEditor> (60, 18);
}

void TrackQualityType::getWidths (const Data&, lube::ColumnWidths& widths, const lube::Style&) const
{
    widths.set (32, 64, 256);
}

void TrackQualityType::paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const
{
    const int id = read (data);
    const auto* r = levels();
    const auto level = r != nullptr ? r->get (id) : TrackQualityRef();
    juce::Drawable* drawable = nullptr;
    if (auto* looks = dynamic_cast<RepositoryLookAndFeel*> (&style.getLookAndFeel()))
        drawable = looks->getQualityDrawable (id);

    g.setFont (style.getFont());
    g.setColour (style.getTextColour());
    if (level == nullptr)
    {
        skarn::drawTextFitted (g, area, "?", juce::Justification::centred, 0.66f, 1.33f);
        return;
    }
    if (drawable != nullptr)
    {
        const auto inner = area.withTrimmedLeft (4).withTrimmedRight (4).reduced (0, 2).toFloat();
        drawable->drawWithin (g, inner, juce::RectanglePlacement::xLeft, 1.0f);
        return;
    }
    skarn::drawTextFitted (g, area, r->codeOf (id), juce::Justification::centred, 0.66f, 1.33f);
}
}
