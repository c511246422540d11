#include <lube/lube_BoolType.h>

#include <lube/lube_TokenStream.h>

namespace lube
{
namespace
{
enum : int
{
    trueKind = 54,
    falseKind = 55
};
}

bool BoolType::parse (Data& data, TokenStream& stream) const
{
    if (stream.accept (trueKind))
    {
        data.setBool (true);
        return true;
    }
    if (stream.accept (falseKind))
    {
        data.setBool (false);
        return true;
    }
    return false;
}
}
