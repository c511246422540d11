#include <lube/types/lube_IdType.h>

#include <lube/text/lube_NumberText.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include <limits>

namespace lube
{
bool IdType::parse (Data& data, TokenStream& stream) const
{
    if (! stream.accept (ValueScanner::At))
        return false;

    uint64_t x = 0;
    if (! numbertext::readUnsigned (stream, std::numeric_limits<uint64_t>::max(), x))
        return false;
    data.setUint64 (x);
    return true;
}
}
