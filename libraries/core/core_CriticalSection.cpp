#include "core_CriticalSection.h"

namespace core
{
CriticalSection::CriticalSection() : section (std::make_unique<std::recursive_mutex>()) {}

CriticalSection::~CriticalSection()
{
    section.reset();
}

void CriticalSection::enter()
{
    section->lock();
}

void CriticalSection::leave()
{
    section->unlock();
}
} // namespace core
