#pragma once

// What a node tells the node export about itself, for the few nodes that
// differ from the usual: a node implements this interface besides
// stuff::Node, and the export finds it by dynamic_cast.

#include <cstdint>

namespace stuff
{
class Node;

class NodeExportTraits
{
public:
    virtual ~NodeExportTraits() = default;

    /** Whether the node only holds other nodes (a library's root of lists):
        copied into another tree, its children are copied in its place and
        no node is made for it. */
    virtual bool isContainerOnly() const { return false; }

    /** The most rows a list under the node (or the node itself, when it is
        a list) may hold; -1 for no limit. */
    virtual int64_t getMaxRows() const { return -1; }
};

/** The node's answers, or the usual ones (false, -1) when it does not
    implement the interface. */
bool isContainerOnly (const Node& node);
int64_t getMaxRows (const Node& node);
}
