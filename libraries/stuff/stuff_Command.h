#pragma once

// The base of the repository's commands, and how a command finds the node
// that its Uri names.

#include <stuff/stuff_Node.h>

#include <lube/objects/lube_Command.h>

namespace stuff
{
class Uri;

class Command : public lube::Command
{
public:
    /** Status codes of resolveTarget. */
    enum TargetCode
    {
        targetFound = 0,
        nullTarget = 1,
        noTargetNode = 2,
        noTargetRepository = 10
    };

    /** Goes to the Uri with a temporary browser. Code 1 for a null Uri, 10
        when its repository or node cannot be had, 2 when the browser finds
        no node at the path, 0 with the node otherwise. Failures say what
        failed. */
    static std::unique_ptr<lube::Status> resolveTarget (const Uri& uri, core::Ref<Node>& node);

    /** Both Uris resolve (code 0) to the very same node. */
    static bool sameTarget (const Uri& a, const Uri& b);
};
}
