#pragma once

// The dataflow port kind that carries an index selection.

#include <lube/selections/lube_IndexSelection.h>
#include <lube/selections/lube_SelectionTextPort.h>

namespace lube
{
/** A port holding an IndexSelection. Its text form is the selection's; a
    text that does not read leaves the port's selection as it was. A text is
    read into a fresh selection over 0 rows, whose row count and ranges the
    port then takes. */
class IndexSelectionPort : public SelectionTextPort<IndexSelection>
{
public:
    IndexSelectionPort() = default;
    explicit IndexSelectionPort (const IndexSelection& initial) : SelectionTextPort<IndexSelection> (initial) {}
};
}
