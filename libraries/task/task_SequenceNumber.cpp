#include <task/task_SequenceNumber.h>

#include <atomic>

namespace task
{
namespace
{
std::atomic<int> sequenceCounter { 0 };
}

int nextSequenceNumber()
{
    return sequenceCounter.fetch_add (1, std::memory_order_relaxed) + 1;
}

void nextSequenceNumber (int& number)
{
    number = nextSequenceNumber();
}
}
