#include <tracks_db/tracks_db_ListCommands.h>

#include <tracks_db/tracks_db_AutoPlaylistController.h>

#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_Track.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tracks_db
{
namespace
{
ListNameAsker& installedAsker()
{
    static ListNameAsker asker;
    return asker;
}

bool askInWindow (const juce::String& title, const juce::String& prompt, juce::String& name)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow window (title, prompt, juce::MessageBoxIconType::NoIcon);
    window.addTextEditor ("NameEditor", name);
    window.addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    if (window.runModalLoop() != 1)
        return false;
    name = window.getTextEditorContents ("NameEditor");
    return true;
   #else
    juce::ignoreUnused (title, prompt, name);
    return false;
   #endif
}

bool askName (const juce::String& title, const juce::String& prompt, juce::String& name)
{
    if (installedAsker())
        return installedAsker() (title, prompt, name);
    return askInWindow (title, prompt, name);
}

bool hasChildNamed (stuff::Node& parent, const juce::String& name)
{
    parent.ensureChildrenLoaded();
    for (int i = 0; i < parent.getNumChildren(); ++i)
        if (auto child = parent.getChild (i); child != nullptr && child->getName() == name)
            return true;
    return false;
}
} // namespace

void setListNameAsker (ListNameAsker asker)
{
    installedAsker() = std::move (asker);
}

AddToNewListCommand::AddToNewListCommand (const stuff::Uri& selectionToUse, const stuff::Uri& parentToUse,
                                          const juce::String& proposedNameToUse, const Texts& textsToUse)
    : selection (selectionToUse), parent (parentToUse), proposedName (proposedNameToUse), texts (textsToUse)
{
}

std::unique_ptr<lube::CommandResult> AddToNewListCommand::execute()
{
    auto parentNode = stuff::RepositoryRegistry::getNode (parent);
    if (parentNode == nullptr)
        return lube::Status::failure (3, "No node at " + parent.toString());

    auto name = proposedName.isNotEmpty() ? proposedName : TRANS (texts.defaultName);
    auto prompt = TRANS (texts.firstPrompt);
    for (;;)
    {
        name = parentNode->makeUniqueChildName (name);
        if (! askName (TRANS (texts.title), prompt, name))
            return lube::Status::ok();
        prompt = TRANS (texts.secondPrompt);
        if (! hasChildNamed (*parentNode, name))
            break;
    }

    core::Ref<stuff::Node> placeholder (new stuff::EmptyReferenceNode());
    placeholder->setFolder (false);
    placeholder->rename (parentNode->makeUniqueChildName (name));
    stuff::CreateNodeCommand create (placeholder, parent);
    auto status = create.execute();
    if (! lube::succeeded (status.get()) || create.getCreatedNode() == nullptr)
    {
        // The collection's words: "The disk is full: the list was not made."
        if (auto* refused = dynamic_cast<lube::Status*> (status.get()); refused != nullptr && refused->getCode() == stuff::storeRefusedCode)
            stuff::tellRefusedChange (refused->getMessage());
        return status;
    }
    createdUri = create.getCreatedUri();

    const auto key = stuff::DragAndDropDataPool::instance().add (stuff::valueOfUri (selection));
    auto provider = stuff::NodeCommandProvider::getInstance();
    auto drop = provider != nullptr ? provider->getDropCommand (create.getCreatedNode().get(), key, 16, -1) : nullptr;
    if (drop == nullptr)
        return lube::Status::ok();
    return drop->execute();
}

AddToNewPlaylistCommand::AddToNewPlaylistCommand (const stuff::Uri& selectionToUse, const stuff::Uri& parentToUse,
                                                  const juce::String& proposedNameToUse)
    : AddToNewListCommand (selectionToUse, parentToUse, proposedNameToUse,
                           { "Untitled Playlist", "Please enter a name for the new playlist", "Create New Playlist",
                             "There is already a playlist with the given name. Please enter a different name." })
{
}

AddToNewSampleBankCommand::AddToNewSampleBankCommand (const stuff::Uri& selectionToUse, const stuff::Uri& parentToUse,
                                                      const juce::String& proposedNameToUse)
    : AddToNewListCommand (selectionToUse, parentToUse, proposedNameToUse,
                           { "Untitled Sample Bank", "Please enter a name for the new sample bank", "Create New Sample Bank",
                             "There is already a sample bank with the given name. Please enter a different name." })
{
}

//==============================================================================
AutoBlendTrackCommand::AutoBlendTrackCommand (AutoPlaylistController* controllerToUse, const stuff::Uri& rowsToUse, int playerToUse)
    : controller (controllerToUse), rows (rowsToUse), player (playerToUse)
{
}

std::unique_ptr<lube::CommandResult> AutoBlendTrackCommand::execute()
{
    auto selected = stuff::RepositoryRegistry::getQueriedRows (rows, true);
    if (controller != nullptr && selected != nullptr && selected->getSize().get() > 0)
    {
        auto first = selected->getRow (lube::Index (0));
        if (auto* track = dynamic_cast<tracks::Track*> (first.get()))
            controller->play (track, player);
    }
    return lube::Status::ok();
}
} // namespace tracks_db
