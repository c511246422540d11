#include "gorvi_SpecificTracksHeader.h"

#include <stuff/stuff_NodeRows.h>
#include <tracks_db/tracks_db_CollectionNodes.h>

namespace tracks_db
{
SpecificTracksHeaderComponent::SpecificTracksHeaderComponent (settings::SettingsManager* settings) : TracksHeaderComponent (settings)
{
}

SpecificTracksHeaderComponent::~SpecificTracksHeaderComponent()
{
    if (heardNode != nullptr)
        heardNode->removeListener (this);
}

bool SpecificTracksHeaderComponent::setNode (stuff::AtomicRepositoryEditor& editorShowing, stuff::Node* newNode)
{
    if (dynamic_cast<MusicViewNode*> (newNode) == nullptr || ! TracksHeaderComponent::setNode (editorShowing, newNode))
        return false;
    if (heardNode != nullptr)
        heardNode->removeListener (this);
    heardNode = newNode;
    heardNode->addListener (this);
    return true;
}

void SpecificTracksHeaderComponent::detachNode()
{
    if (heardNode != nullptr)
        heardNode->removeListener (this);
    heardNode = nullptr;
    TracksHeaderComponent::detachNode();
}

juce::String SpecificTracksHeaderComponent::titleFor (const juce::String& name, bool samples, int64_t total, int64_t displayed)
{
    const auto number = [] (int64_t n) { return juce::String (n); };
    auto text = name + " (";
    if (total == 1)
        text << TRANS (samples ? "one sample" : "one track");
    else if (samples)
        text << TRANS ("%q samples").replace ("%q", number (total));
    else
        text << number (total) << " " << TRANS ("tracks");
    if (displayed != total)
    {
        text << ", ";
        if (displayed == 0)
            text << TRANS (samples ? "no displayed samples" : "no displayed tracks");
        else if (displayed == 1)
            text << TRANS (samples ? "one displayed sample" : "one displayed track");
        else
            text << number (displayed) << " " << TRANS (samples ? "displayed samples" : "displayed tracks");
    }
    return text + ")";
}

juce::String SpecificTracksHeaderComponent::getTitle() const
{
    auto* shownNode = getNode();
    if (shownNode == nullptr)
        return {};
    auto* stages = getFilterPipeline();
    auto rows = shownNode->getRows();
    if (stages == nullptr || rows == nullptr || dynamic_cast<stuff::EmptyNodeRows*> (rows.get()) != nullptr)
        return shownNode->getDisplayName();
    auto passing = stages->getColumnFilteredRows();
    const int64_t total = passing != nullptr ? passing->getSize().get() : rows->getSize().get();
    if (total == 0)
        return shownNode->getDisplayName();
    auto shown = stages->rowsOutput.getReference();
    const int64_t displayed = shown != nullptr ? shown->getSize().get() : 0;
    return titleFor (shownNode->getDisplayName(), dynamic_cast<AllSamplesNode*> (shownNode) != nullptr, total, displayed);
}
} // namespace tracks_db
