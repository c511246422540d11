#include <druvo/deck/druvo_CollectionPort.h>

namespace druvo
{
CollectionPort& getCollectionPort()
{
    static CollectionPort port;
    return port;
}
} // namespace druvo
