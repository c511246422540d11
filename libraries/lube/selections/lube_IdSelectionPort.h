#pragma once

// The dataflow port kind that carries an id selection.

#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_SelectionTextPort.h>

namespace lube
{
/** A port holding an IdSelection. Its text form is the selection's; a text
    that does not read leaves the port's selection as it was. */
class IdSelectionPort : public SelectionTextPort<IdSelection>
{
public:
    IdSelectionPort() = default;
    explicit IdSelectionPort (const IdSelection& initial) : SelectionTextPort<IdSelection> (initial) {}
};
}
