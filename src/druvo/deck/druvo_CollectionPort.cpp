#include <druvo/deck/druvo_CollectionPort.h>

#include <core/core_MessageThread.h>

namespace druvo
{
CollectionPort& getCollectionPort()
{
    CORE_ASSERT_MESSAGE_THREAD;
    static CollectionPort port;
    return port;
}
} // namespace druvo
