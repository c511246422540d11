#pragma once

// The header of the Music node's views ("All Music", "All Samples",
// "All Video"): the tracks header titled with the view's own counts, in
// samples for "All Samples".

#include "gorvi_CollectionComponent.h"

#include <babylon/babylon_LocalisationListener.h>

namespace tracks_db
{
/** Takes only the three views of the Music node, then as the tracks header
    does; its title counts the rows that pass the view's media type and
    sample stages, and those the search and browsers leave. The title is
    painted again when the rows change, the node is renamed or the language
    changes. */
class SpecificTracksHeaderComponent : public gorvi::TracksHeaderComponent,
                                      private stuff::NodeListener,
                                      private babylon::LocalisationListener
{
public:
    explicit SpecificTracksHeaderComponent (settings::SettingsManager* settings = nullptr);
    ~SpecificTracksHeaderComponent() override;

    bool setNode (stuff::AtomicRepositoryEditor& editor, stuff::Node* node) override;
    void detachNode() override;
    juce::String getTitle() const override;

    /** The display name with the counts: "(one sample)", "(12 samples,
        3 displayed samples)", "(2 tracks, no displayed tracks)" ...; the
        numbers in plain decimal digits. */
    static juce::String titleFor (const juce::String& name, bool samples, int64_t total, int64_t displayed);

private:
    void nameChanged (stuff::Node*, const juce::String&) override { updateTitleLater(); }
    void languageChanged (babylon::Localisation&) override { updateTitleLater(); }

    core::Ref<stuff::Node> heardNode;
};
} // namespace tracks_db
