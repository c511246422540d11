#include <tracks/tracks_TrackListModel.h>

#include <stuff/stuff_Path.h>
#include <stuff/stuff_RowsEditor.h>
#include <stuff/stuff_Rows.h>

namespace tracks
{
TrackListModel::TrackListModel (TrackListModel* parentModel) : parent (parentModel) {}

TrackListModel::TrackListModel (const juce::String& modelName, lube::Id modelId)
    : name (modelName), id ((int32_t) (uint32_t) (modelId.get() & 0xffffffffu))
{
}

TrackListModel::TrackListModel (const TrackListModel& other)
    : core::RefCounted (other), parent (other.parent), name (other.name), id (other.id), folder (other.folder),
      renamable (other.renamable)
{
}

TrackListModel::~TrackListModel() = default;

core::Ref<stuff::Rows> TrackListModel::createRows (stuff::Node*)
{
    return {};
}

void TrackListModel::getChildren (std::vector<TrackListModelRef>&) {}

TrackListModelRef TrackListModel::createChild (const juce::String&, bool, const lube::DynamicPropertyContainer&)
{
    return {};
}

bool TrackListModel::removeChild (TrackListModel*) { return true; }

bool TrackListModel::removeChildren (const std::vector<TrackListModel*>& children)
{
    for (auto* child : children)
        if (! removeChild (child))
            return false;
    return true;
}

bool TrackListModel::moveChild (TrackListModel*, int)
{
    return canMoveChildren();
}

bool TrackListModel::rename (const juce::String& newName, bool validate)
{
    const auto oldName = name;
    name = newName;

    if (validate && ! save())
    {
        name = oldName;
        return false;
    }
    return true;
}

pipes::RefCountedDrawable* TrackListModel::getIcon (int index) const
{
    for (auto* model = this; model != nullptr; model = model->parent)
        if (auto* icon = model->icons.get (index))
            return icon;
    return nullptr;
}

//==============================================================================
std::unique_ptr<juce::Component> TracksNode::createContentEditor()
{
    return std::make_unique<stuff::RowsEditor>();
}

bool TracksNode::suitsEditor (juce::Component* editor) const
{
    return dynamic_cast<stuff::RowsEditor*> (editor) != nullptr;
}

bool DefaultTracksNode::appendToPath (stuff::Path& path) const
{
    path.setKind (stuff::Path::home);
    return false;
}

//==============================================================================
TrackListNode::TrackListNode (stuff::Repository* repositoryToUse, TrackListModel* listModel)
    : TracksNode (repositoryToUse), model (listModel)
{
    jassert (model != nullptr);
    setFolder (false);
}

TrackListNode::~TrackListNode() = default;

core::Ref<stuff::Rows> TrackListNode::createRows()
{
    auto modelRows = model->createRows (this);
    return modelRows != nullptr ? modelRows : stuff::Node::createRows();
}

//==============================================================================
TrackListFolderNode::TrackListFolderNode (stuff::Repository* repositoryToUse, TrackListModel* folderModel)
    : TrackListNode (repositoryToUse, folderModel)
{
    setFolder (true);
}

core::Ref<stuff::Node> TrackListFolderNode::makeNode (stuff::Repository* repository, TrackListModel* childModel)
{
    core::Ref<stuff::Node> node;
    if (childModel->isFolder())
    {
        node = new TrackListFolderNode (repository, childModel);
        node->setIcon (0, childModel->getIcon (0));
        node->setIcon (1, childModel->getIcon (1));
    }
    else
    {
        node = new TrackListNode (repository, childModel);
        node->setIcon (0, childModel->getIcon (2));
        node->setIcon (1, childModel->getIcon (3));
    }
    node->setRenamable (childModel->isRenamable());
    return node;
}

void TrackListFolderNode::loadChildren()
{
    std::vector<TrackListModelRef> childModels;
    model->getChildren (childModels);
    for (auto& child : childModels)
        if (child != nullptr)
            if (auto node = makeChildNode (child.get()))
                addChild (node.get(), false);
}

core::Ref<stuff::Node> TrackListFolderNode::createChild (const stuff::Node* prototype)
{
    if (prototype == nullptr)
        return {};

    const auto name = makeUniqueChildName (prototype->getName());
    auto childModel = model->createChild (name, prototype->isFolder(), *prototype);
    if (childModel == nullptr)
        return {};

    return makeChildNode (childModel.get());
}

bool TrackListFolderNode::storeMoveChild (stuff::Node* child, int position)
{
    auto* childModel = trackListModelOf (child);
    return childModel == nullptr || model->moveChild (childModel, position);
}

bool TrackListFolderNode::storeDeleteChild (stuff::Node* child)
{
    auto* childModel = trackListModelOf (child);
    return childModel == nullptr || model->removeChild (childModel);
}

bool TrackListFolderNode::storeDeleteChildren (const std::vector<stuff::Node*>& deleted)
{
    std::vector<TrackListModel*> models;
    models.reserve (deleted.size());
    for (auto* child : deleted)
        if (auto* childModel = trackListModelOf (child))
            models.push_back (childModel);
    return models.empty() || model->removeChildren (models);
}

TrackListModel* trackListModelOf (stuff::Node* node)
{
    auto* listNode = dynamic_cast<TrackListNode*> (node);
    return listNode != nullptr ? listNode->getModel() : nullptr;
}

TrackListModel* trackListFolderModelOf (stuff::Node* node)
{
    auto* folderNode = dynamic_cast<TrackListFolderNode*> (node);
    return folderNode != nullptr ? folderNode->getModel() : nullptr;
}
}
