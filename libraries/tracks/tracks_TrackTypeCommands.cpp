#include <tracks/tracks_TrackTypeCommands.h>

#include <tracks/tracks_TrackListKinds.h>

#include <lube/types/lube_PrettyBoolType.h>

namespace tracks
{
namespace
{
lube::Value sampleValue (bool isSample)
{
    lube::Value value;
    value.set<lube::PrettyBoolType> (isSample);
    return value;
}

std::unique_ptr<lube::CommandResult> markCreated (const stuff::Uri& target, const lube::IdSelection& created, bool isSample)
{
    return stuff::SetPropertiesRowsCommand (stuff::makeIdSelectionUri (target, created), "isSample", sampleValue (isSample)).execute();
}
}

std::unique_ptr<lube::CommandResult> SetTrackTypeCommand::execute()
{
    return stuff::SetPropertiesRowsCommand (source, "isSample", sampleValue (sample)).execute();
}

std::unique_ptr<lube::CommandResult> ImportTrackAndSetTypeCommand::execute()
{
    stuff::ExportRowsCommand transfer (source, target);
    transfer.execute();
    addedIds = transfer.getAddedIds();
    return markCreated (target, addedIds, sample);
}

std::unique_ptr<lube::CommandResult> ImportFilesAndSetTrackTypesCommand::execute()
{
    stuff::ImportFilesRowsCommand import (target, files, false);
    auto status = import.execute();
    refusedFiles = import.getRefusedFiles();
    if (! lube::succeeded (status.get()))
        return status;
    addedIds = import.getAddedIds();
    return markCreated (target, addedIds, sample);
}

std::unique_ptr<lube::CommandResult> EditSmartPlaylistCommand::execute()
{
    core::Ref<stuff::Node> node;
    auto status = resolveTarget (list, node);
    if (! lube::succeeded (status.get()))
        return status;
    if (auto* model = dynamic_cast<SmartPlaylistModel*> (trackListModelOf (node.get())))
    {
        model->setEditing (editing);
        return lube::Status::ok();
    }
    return lube::Status::failure (15, list.toString() + " is not a smart playlist");
}
}
