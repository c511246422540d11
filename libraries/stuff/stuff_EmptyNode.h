#pragma once

// Placeholder nodes: the leaf shown where there is nothing, and the template
// node that "create-node" fills in for a parent's createChild.

#include <stuff/stuff_Node.h>

namespace stuff
{
/** "Empty Node": id 0, a leaf without rows or children. */
class EmptyNode : public Node
{
public:
    explicit EmptyNode (Repository* repository = nullptr);

    juce::String getName() const override { return "Empty Node"; }
    lube::Id getId() const override { return {}; }
    core::Ref<Node> createChild (const Node*) override { return {}; }
    void loadChildren() override {}

    /** The program's one instance without repository, made on first use. */
    static EmptyNode& getInstance();
};

/** Id 0 and a name of its own (empty at first), which renaming stores. */
class EmptyReferenceNode : public Node
{
public:
    explicit EmptyReferenceNode (Repository* repository = nullptr);

    juce::String getName() const override { return name; }
    lube::Id getId() const override { return {}; }
    core::Ref<Node> createChild (const Node*) override { return {}; }
    void loadChildren() override {}
    bool storeName (const juce::String& newName) override;

private:
    juce::String name;
};
}
