#include <lube/types/lube_Value.h>

#include <lube/types/lube_BoolType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_Int16Type.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_PrettyBoolSelectorType.h>
#include <lube/types/lube_StringType.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/objects/lube_ValueEditor.h>
#include <lube/text/lube_NumberFormatter.h>
#include <lube/types/lube_UndefinedType.h>
#include <lube/text/lube_ValueScanner.h>

namespace lube
{
namespace
{
struct TypeChangedNotification : core::Notification<Value, ValueListener>
{
    void call (Value* subject, ValueListener* listener) const override { listener->valueTypeChanged (subject); }
};

struct ValueChangedNotification : core::Notification<Value, ValueListener>
{
    void call (Value* subject, ValueListener* listener) const override { listener->valueChanged (subject); }
};
}

Value::Value() : type (&UndefinedType::instance()) {}

Value::Value (bool v) : Value (TypeTag<BoolType>(), v) {}
Value::Value (int16_t v) : Value (TypeTag<Int16Type>(), v) {}
Value::Value (int v) : Value (TypeTag<Int32Type>(), v) {}
Value::Value (int64_t v) : Value (TypeTag<Int64Type>(), v) {}
Value::Value (double v) : Value (TypeTag<DoubleType>(), v) {}
Value::Value (const juce::String& v) : Value (TypeTag<StringType>(), v) {}
Value::Value (const char* v) : Value (TypeTag<StringType>(), juce::String (juce::CharPointer_UTF8 (v))) {}

Value::Value (const Value& other) : core::RefCounted (other), ObjectListener (other), type (other.type)
{
    type->copy (other.data, data);
    if (type->holdsObject())
        type->addObjectListener (data, this);
}

Value& Value::operator= (const Value& other)
{
    Value temporary (other);
    swap (temporary);
    return *this;
}

Value::~Value()
{
    if (type->holdsObject())
        type->removeObjectListener (data, this);
    type->destroy (data);
}

bool Value::isVoid() const noexcept
{
    return type == &UndefinedType::instance();
}

bool Value::isDouble() const noexcept
{
    return type == &DoubleType::instance();
}

void Value::setSelectorBool (bool v)
{
    set<PrettyBoolSelectorType> (v);
}

juce::RelativeTime Value::getRelativeTime() const
{
    return juce::RelativeTime (data.getDouble());
}

void Value::setDate (juce::Time t)
{
    set<DateType> ((int64_t) t.toMilliseconds());
}

juce::Time Value::getDate() const
{
    return DateType::instance().readTime (data);
}

bool Value::parse (TokenStream& stream)
{
    if (! type->parse (data, stream))
        return false;
    notifyValueChanged();
    return true;
}

bool Value::parseText (const juce::String& text)
{
    StringTextSource source (text, 0, -1);
    TokenStream stream (&source, &ValueScanner::getInstance());

    // Parse into a scratch copy, so that a text that fails part way, or has
    // something left over, changes nothing.
    Value scratch (*this);
    if (! scratch.type->parse (scratch.data, stream) || stream.peek (1) != ValueScanner::End)
        return false;

    swap (scratch);
    return true;
}

//==============================================================================
std::unique_ptr<ValueEditor> Value::createEditor() { return type->createEditor (data); }
bool Value::isOwnEditor (const ValueEditor* editor) const { return type->isOwnEditor (data, editor); }
Index Value::getNumItems() const { return type->getNumItems (data); }
Index Value::getItemIndex() const { return type->getItemIndex (data); }

void Value::setItemIndex (Index index)
{
    type->setItemIndex (data, index);
    notifyValueChanged();
}

bool Value::getLogic() const { return type->getLogic (data); }

void Value::setLogic (bool v)
{
    type->setLogic (data, v);
    notifyValueChanged();
}

void Value::getNumericRange (NumericRange& range) const { type->getNumericRange (data, range); }
double Value::getNumeric() const { return type->getNumeric (data); }

bool Value::setNumeric (double number)
{
    if (! type->setNumeric (data, number))
        return false;
    notifyValueChanged();
    return true;
}

std::unique_ptr<NumberFormatter> Value::createNumberFormatter() const { return type->createNumberFormatter (data); }

//==============================================================================
void Value::swap (Value& other)
{
    if (&other == this)
    {
        notifyValueChanged();
        return;
    }

    const bool sameType = type == other.type;

    // Each value stops listening to the object it held and starts listening
    // to the one it holds afterwards (this value first).
    if (type->holdsObject())
        type->removeObjectListener (data, this);
    if (other.type->holdsObject())
        other.type->removeObjectListener (other.data, &other);

    std::swap (type, other.type);
    data.exchange (other.data);

    if (type->holdsObject())
        type->addObjectListener (data, this);
    if (other.type->holdsObject())
        other.type->addObjectListener (other.data, &other);

    if (! sameType)
    {
        notifyTypeChanged();
        other.notifyTypeChanged();
    }

    notifyValueChanged();
    other.notifyValueChanged();
}

int32_t Value::compare (const Value& other) const
{
    if (type != other.type)
        return std::less<const Type*>() (type, other.type) ? -1 : 1;

    if (type->canCompare (data, other.data))
        return type->compare (data, other.data);

    const void* a = data.getPointerView();
    const void* b = other.data.getPointerView();

    // Inline payloads of two distinct values always differ by address; an
    // empty cell (null view) equals another empty cell.
    if (a == b)
        return 0;
    return std::less<const void*>() (a, b) ? -1 : 1;
}

//==============================================================================
void Value::addListener (ValueListener* listener)
{
    if (listeners == nullptr)
        listeners = std::make_unique<Listeners>();
    listeners->addListener (listener);
}

void Value::removeListener (ValueListener* listener)
{
    if (listeners != nullptr)
        listeners->removeListener (listener);
}

void Value::notifyTypeChanged()
{
    if (listeners != nullptr)
        listeners->notify (this, TypeChangedNotification());
}

void Value::notifyValueChanged()
{
    if (listeners != nullptr)
        listeners->notify (this, ValueChangedNotification());
}

void Value::objectChanged (Object*)
{
    notifyTypeChanged();
    notifyValueChanged();
}
}
