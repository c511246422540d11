#include <lube/objects/lube_Object.h>

namespace lube
{
namespace
{
struct ObjectChangedNotification : core::Notification<Object, ObjectListener>
{
    void call (Object* subject, ObjectListener* listener) const override { listener->objectChanged (subject); }
};
}

Object::~Object() = default;

const juce::String& Object::getClassName() const
{
    static const juce::String name ("Object");
    return name;
}

void Object::addListener (ObjectListener* listener)
{
    listeners.addListener (listener);
}

void Object::removeListener (ObjectListener* listener)
{
    listeners.removeListener (listener);
}

void Object::notifyChanged()
{
    listeners.notify (this, ObjectChangedNotification());
}
}
