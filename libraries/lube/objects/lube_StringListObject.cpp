#include <lube/objects/lube_StringListObject.h>

#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_Value.h>

namespace lube
{
StringListObject::StringListObject (const StringListObject& other)
    : Object (other), Composite (other), Configurable (other), ClonableObject (other), Serializable (other),
      strings (other.strings)
{
}

const juce::String& StringListObject::getClassName() const
{
    static const juce::String name ("StringArray");
    return name;
}

bool StringListObject::getItem (int32_t index, Value& out) const
{
    if (! isValidIndex (index))
        return false;
    out = Value (strings[index]);
    return true;
}

bool StringListObject::setItem (int32_t index, const Value& item)
{
    if (! isValidIndex (index) || ! item.is<StringType>())
        return false;
    strings.set (index, item.get<StringType>());
    return true;
}

bool StringListObject::resetItem (int32_t index)
{
    if (! isValidIndex (index))
        return false;
    strings.set (index, {});
    return true;
}

bool StringListObject::addItem (const Value& item)
{
    if (! item.is<StringType>())
        return false;
    strings.add (item.get<StringType>());
    return true;
}

bool StringListObject::clear()
{
    strings.clear();
    return true;
}

void StringListObject::getPropertyNames (juce::StringArray& names) const
{
    names = { "size" };
}

bool StringListObject::getProperty (const juce::String& name, Value& out) const
{
    if (name != "size")
        return false;
    out = Value ((int) strings.size());
    return true;
}
}
