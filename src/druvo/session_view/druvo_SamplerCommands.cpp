#include <druvo/session_view/druvo_SamplerCommands.h>

#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/widgets/druvo_SkinLookup.h>

#include <maquillage/maquillage_StylableImageButtonComponent.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackListKinds.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_TrackProperties.h>

namespace druvo
{
LoadSamplerCommand::LoadSamplerCommand (const stuff::Uri& selection, int sampler, int pad)
    : uri (selection), samplerIndex (sampler), padIndex (pad)
{
}

std::unique_ptr<LoadSamplerCommand> LoadSamplerCommand::create (const stuff::Uri& selection, int sampler, int pad)
{
    return std::make_unique<LoadSamplerCommand> (selection, sampler, pad);
}

std::unique_ptr<lube::CommandResult> LoadSamplerCommand::execute()
{
    const int sampler = samplerIndex == activeSampler ? -1 : samplerIndex;
    const int pad = padFor (padIndex, SessionComponent::getNumPads (sampler));
    auto* player = SessionComponent::getSamplePlayer (sampler, pad);
    if (player == nullptr)
        return lube::Status::failure (1, "No such pad");

    // Rows of a sample bank are loaded as they are.
    auto node = stuff::RepositoryRegistry::getNode (uri);
    if (node != nullptr && dynamic_cast<tracks::SampleBankModel*> (tracks::trackListModelOf (node.get())) != nullptr)
    {
        auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
        auto* row = rows != nullptr && rows->getSize().get() > 0 ? dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get())
                                                                 : nullptr;
        if (row == nullptr)
        {
            player->loadThroughPort (nullptr);
            return lube::Status::ok();
        }
        auto held = player->getTrack();
        if (held != nullptr && held->getSourceTrack() == row->getSourceTrack())
            return lube::Status::ok();
        player->loadThroughPort (row);
        return lube::Status::ok();
    }

    auto track = collectionTrackToLoad (uri);
    if (track == nullptr)
        return lube::Status::failure (1, "Nothing to load");
    player->loadThroughPort (track);
    return lube::Status::ok();
}

LoadInSamplerCommandFactory::Creator LoadSamplerCommand::creator()
{
    return [] (const stuff::Uri& selection, int sampler, int pad) -> std::unique_ptr<lube::Command>
    {
        return create (selection, sampler, pad);
    };
}

//==============================================================================
LoadSampleBankCommand::LoadSampleBankCommand (const stuff::Uri& bank, int sampler) : uri (bank), samplerIndex (sampler) {}

std::unique_ptr<LoadSampleBankCommand> LoadSampleBankCommand::create (const stuff::Uri& bank, int sampler)
{
    return std::make_unique<LoadSampleBankCommand> (bank, sampler);
}

std::unique_ptr<lube::CommandResult> LoadSampleBankCommand::execute()
{
    auto node = stuff::RepositoryRegistry::getNode (uri);
    auto* selector = node != nullptr ? findSkinWidget<maquillage::StylableImageButtonComponent> (
                                           "sampleBankSelector" + juce::String (samplerIndex + 1))
                                     : nullptr;
    if (selector != nullptr)
    {
        // The selector's bank list loads the bank a turn of the message loop later.
        selector->setSelectedId ((int) node->getId().get(), false);
        return lube::Status::ok();
    }
    // Without the skin's bank selector the bank's rows go straight into the
    // pads: each into the pad it was kept in, the others in row order.
    if (node == nullptr || dynamic_cast<tracks::SampleBankModel*> (tracks::trackListModelOf (node.get())) == nullptr)
        return lube::Status::failure (1, "Not a sample bank");
    auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, false);
    const int pads = SessionComponent::getNumPads (samplerIndex);
    int loadedCount = 0;
    for (int64_t i = 0; rows != nullptr && i < rows->getSize().get(); ++i)
    {
        auto* row = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (i)).get());
        if (row == nullptr)
            continue;
        const auto& kept = row->getValue (lube::Id (tracks::property::padIndex));
        // Pads are kept as 1 to 8; 0 is on no pad.
        const int pad = kept.isDefined() && kept.getNumeric() >= 1 && kept.getNumeric() <= pads ? (int) kept.getNumeric() - 1 : (int) i;
        if (auto* player = pad < pads ? SessionComponent::getSamplePlayer (samplerIndex, pad) : nullptr)
        {
            player->setPortLoadOptions (true, nullptr);
            player->loadThroughPort (row);
            ++loadedCount;
        }
    }
    return loadedCount > 0 ? lube::Status::ok() : lube::Status::failure (1, "The bank holds no sample");
}

LoadSampleBankCommandFactory::Creator LoadSampleBankCommand::creator()
{
    return [] (const stuff::Uri& bank, int sampler) -> std::unique_ptr<lube::Command> { return create (bank, sampler); };
}
} // namespace druvo
