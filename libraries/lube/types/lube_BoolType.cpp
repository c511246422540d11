#include <lube/types/lube_BoolType.h>

#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

namespace lube
{
bool BoolType::parse (Data& data, TokenStream& stream) const
{
    if (stream.accept (ValueScanner::True))
    {
        data.setBool (true);
        return true;
    }
    if (stream.accept (ValueScanner::False))
    {
        data.setBool (false);
        return true;
    }
    return false;
}
}
