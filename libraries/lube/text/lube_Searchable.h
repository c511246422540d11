#pragma once

#include <lube/objects/lube_Object.h>

namespace lube
{
class TextSearch;

/** An object that a text search can match. */
class Searchable : public ObjectInterface
{
public:
    virtual bool matches (const TextSearch& search) const = 0;
};
}
