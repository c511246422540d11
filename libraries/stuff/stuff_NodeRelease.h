#pragma once

// Letting go of a large tree of nodes (another program's library of a
// thousand lists, read for an import) frees every node and row at once: on a
// loaded machine that held the message thread for a third of a second. The
// tree is taken apart instead from its leaves up, a few milliseconds of it a
// turn of the message queue, so that the window answers between the turns.

#include <stuff/stuff_Node.h>

namespace stuff
{
/** Takes the tree below and with the node apart on the message thread, a
    slice of about sliceMs a turn, from the last leaf back (each node leaves
    its parent as removeChild does, without telling the parent). What others
    still hold stays alive with them. Without a message loop it all goes at
    once. Message thread. */
void releaseTreeInSlices (core::Ref<Node> root, double sliceMs = 10.0);
} // namespace stuff
