#include <stuff/stuff_EmptyNode.h>

namespace stuff
{
EmptyNode::EmptyNode (Repository* r) : Node (r)
{
    setFolder (false);
}

EmptyNode& EmptyNode::getInstance()
{
    // Made once under the runtime's lock, released at exit.
    static const core::Ref<EmptyNode> instance (new EmptyNode());
    return *instance;
}

EmptyReferenceNode::EmptyReferenceNode (Repository* r) : Node (r)
{
    setRenamable (true);
}

bool EmptyReferenceNode::storeName (const juce::String& newName)
{
    name = newName;
    return true;
}
}
