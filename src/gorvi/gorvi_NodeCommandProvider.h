#pragma once

// The browser's answers about nodes of the tree: their menus and Delete-key
// commands (one sub-provider per kind of list node), what dropping rows, a
// node or files onto them does, the order of their children and the kind
// name under which the table keeps its column settings.

#include <stuff/stuff_RowsCommandProvider.h>

namespace gorvi
{
/** Natural order of two names: negative when a sorts first. Digit runs
    compare as numbers, other runs as text ignoring case. */
int compareNaturally (const juce::String& a, const juce::String& b);

/** The drop modes of the tree. */
enum DropMode
{
    dropOnto = 16,
    dropBefore = 32,
    dropAfter = 64,
    dropForced = 128
};

class NodeCommandProvider : public stuff::NodeCommandProvider
{
public:
    struct DropRule
    {
        stuff::Uri source, target;
        int kind;
    };
    struct KindName
    {
        stuff::Uri prefix;
        juce::String name;
    };
    struct FileDropRule
    {
        stuff::Uri prefix;
        int kind;
    };

    NodeCommandProvider();

    /** The kind name of the node's Uri ("Playlist", "Music" ...); empty
        when no entry contains it. */
    juce::String getSettingsProfile (const stuff::Uri& node) override;
    ChildComparator getChildComparator (stuff::Node* node) override;
    /** The payload is a drag-pool key holding a Uri. */
    std::unique_ptr<lube::Command> getDropCommand (stuff::Node* target, const juce::String& payloadKey, int mode, int insertIndex) override;
    std::unique_ptr<lube::Command> getFilesDropCommand (const stuff::Uri& target, const juce::StringArray& files) override;

    /** The kind (0 .. 8) of the first rule containing both, else -1. */
    int findDropKind (const stuff::Uri& source, const stuff::Uri& target) const;

    const std::vector<DropRule>& getDropRules() const noexcept { return dropRules; }

private:
    std::vector<KindName> kindNames;
    std::vector<DropRule> dropRules;
    std::vector<FileDropRule> fileDropRules;
};

/** Same scheme, authority ignored, the path starting with the prefix's. */
bool liesWithin (const stuff::Uri& uri, const stuff::Uri& prefix);

/** The question the Delete key asks for a list node. */
juce::String deleteMessageOf (stuff::Node& list);

/** Every track-list root: create entries by kind, "Delete All". */
class PlaylistRootCommandProvider : public stuff::SingleNodeCommandProvider
{
public:
    bool addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu) override;
    std::unique_ptr<lube::Command> getDefaultCommand (stuff::Node& node) override;
};

/** Every other folder of lists. */
class PlaylistFolderCommandProvider : public stuff::SingleNodeCommandProvider
{
public:
    bool addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu) override;
    std::unique_ptr<lube::Command> getDefaultCommand (stuff::Node& node) override;
};

/** Every other list. */
class PlaylistNodeCommandProvider : public stuff::SingleNodeCommandProvider
{
public:
    bool addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu) override;
    std::unique_ptr<lube::Command> getDefaultCommand (stuff::Node& node) override;
};

/** The playlists and playlist folders of the iTunes library. */
class ExternalNodeCommandProvider : public stuff::SingleNodeCommandProvider
{
public:
    bool addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu) override;
};

/** The node provider with its sub-providers in order: the three history
    providers first, then the list providers. */
core::Ref<NodeCommandProvider> createNodeCommandProvider();
} // namespace gorvi
