#pragma once

// Nodes remembered by Uri.

#include <stuff/stuff_Node.h>
#include <stuff/stuff_Uri.h>

#include <vector>

namespace stuff
{
/** A Uri with flags and the node once someone resolved it. */
struct NodeLink
{
    core::Ref<Node> node;
    Uri uri;
    int32_t flags = 0;
};

class NodeLinkList
{
public:
    /** Appends a link without node. */
    void add (const Uri& uri, int32_t flags) { links.push_back (NodeLink { {}, uri, flags }); }
    void add (const NodeLink& link) { links.push_back (link); }

    bool isEmpty() const noexcept { return links.empty(); }
    std::vector<NodeLink>::const_iterator begin() const noexcept { return links.begin(); }
    std::vector<NodeLink>::const_iterator end() const noexcept { return links.end(); }

    int size() const noexcept { return (int) links.size(); }
    NodeLink& operator[] (int index) { return links[(size_t) index]; }
    const NodeLink& operator[] (int index) const { return links[(size_t) index]; }
    void clear() { links.clear(); }
    void insert (int index, const NodeLink& link) { links.insert (links.begin() + index, link); }
    void erase (int index) { links.erase (links.begin() + index); }
    /** Takes the link at from out and puts it at to. */
    void move (int from, int to)
    {
        auto link = links[(size_t) from];
        links.erase (links.begin() + from);
        links.insert (links.begin() + to, link);
    }

private:
    std::vector<NodeLink> links;
};
}
