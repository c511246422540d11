#include <lube/types/lube_EmptyType.h>

#include <lube/objects/lube_ValueEditor.h>
#include <lube/text/lube_NumberFormatter.h>

namespace lube
{
// Out of line: the returned pointers' types are only declared in the header.
std::unique_ptr<ValueEditor> EmptyType::createEditor (const Data&) const { return nullptr; }
std::unique_ptr<NumberFormatter> EmptyType::createNumberFormatter (const Data&) const { return nullptr; }
} // namespace lube
