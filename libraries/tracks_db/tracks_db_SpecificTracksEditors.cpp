#include <tracks_db/tracks_db_SpecificTracksEditors.h>

#include <tracks_db/tracks_db_CollectionNodes.h>

namespace tracks_db
{
namespace
{
/** The values of "All Music" in both editors: music that is no sample. */
bool allMusicValues (stuff::Node& node, lube::Values& mediaTypes, lube::Values& samples, lube::Value music, lube::Value noSample)
{
    if (dynamic_cast<AllTracksNode*> (&node) == nullptr)
        return false;
    mediaTypes.add (music);
    samples.add (noSample);
    return true;
}
}

bool AllVideosContentEditor::getColumnValues (stuff::Node& node, lube::Values& mediaTypes, lube::Values& samples) const
{
    if (dynamic_cast<AllVideosNode*> (&node) != nullptr)
    {
        mediaTypes.add (mediaTypeValue (1));
        samples.add (sampleValue (false));
        return true;
    }
    return allMusicValues (node, mediaTypes, samples, mediaTypeValue (0), sampleValue (false));
}

bool AllSamplesContentEditor::getColumnValues (stuff::Node& node, lube::Values& mediaTypes, lube::Values& samples) const
{
    if (dynamic_cast<AllSamplesNode*> (&node) != nullptr)
    {
        mediaTypes.add (mediaTypeValue (0));
        mediaTypes.add (mediaTypeValue (1));
        samples.add (sampleValue (true));
        return true;
    }
    return allMusicValues (node, mediaTypes, samples, mediaTypeValue (0), sampleValue (false));
}
} // namespace tracks_db
