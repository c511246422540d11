#pragma once

#include <lube/objects/lube_Object.h>

namespace lube
{
class Classifier;

/** An object whose values can be sorted into classes. */
class Classifiable : public ObjectInterface
{
public:
    /** A new classifier that the caller owns. */
    virtual Classifier* getClassifier() const = 0;
};
}
