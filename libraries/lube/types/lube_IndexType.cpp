#include <lube/types/lube_IndexType.h>

#include <lube/text/lube_NumberText.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include <limits>

namespace lube
{
bool IndexType::parse (Data& data, TokenStream& stream) const
{
    if (! stream.accept (ValueScanner::Hash))
        return false;

    int64_t x = 0;
    if (! numbertext::readSigned (stream, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), x))
        return false;
    data.setInt64 (x);
    return true;
}
}
