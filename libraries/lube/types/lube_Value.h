#pragma once

// The system's universal typed value: a type singleton paired with a small
// tagged data cell. The value delegates every operation to its type and tells
// its listeners when its type or its content changes.

#include <lube/objects/lube_Object.h>
#include <lube/types/lube_Type.h>

#include <memory>
#include <type_traits>

namespace lube
{
class Value;

/** Told when a value's type or content changes. */
class ValueListener
{
public:
    virtual ~ValueListener() = default;

    /** The value's type was replaced, or the object that it holds changed. */
    virtual void valueTypeChanged (Value* value) = 0;

    /** The value's content changed. */
    virtual void valueChanged (Value* value) = 0;
};

/** Selects the type class of a typed Value constructor: Value (TypeTag<Uint8Type>(), 7). */
template <class T>
struct TypeTag
{
};

/** A reference-counted typed value.

    A type class T used with the templates below offers:
    - static const T& instance();
    - using Payload = ...; the C++ form of the payload;
    - void store (Data& emptyCell, const Payload&) const;
    - void assign (Data& cell, const Payload&) const;   (replace in place)
    - read (const Data&) const; the payload as the type stores it.
*/
class Value : public core::RefCounted, public ObjectListener
{
public:
    using Data = ValueData;
    using Listeners = core::Notifier<Value, ValueListener>;

    /** A void value. */
    Value();

    Value (bool v);
    Value (int16_t v);
    Value (int v);
    Value (int64_t v);

    /** juce::int64 where it is another type than int64_t. */
    template <class I, std::enable_if_t<std::is_same_v<I, long long> && ! std::is_same_v<long long, int64_t>, int> = 0>
    Value (I v) : Value ((int64_t) v)
    {
    }
    Value (double v);
    Value (const juce::String& v);
    Value (const char* v);

    /** A value of the named type class holding the payload. */
    template <class T, class P>
    Value (TypeTag<T>, const P& payload) : type (&T::instance())
    {
        T::instance().store (data, typename T::Payload (payload));
        if (type->holdsObject())
            type->addObjectListener (data, this);
    }

    template <class T, class P>
    static Value of (const P& payload) { return Value (TypeTag<T>(), payload); }

    /** Same type and a copy of the content; listeners are not copied. */
    Value (const Value& other);

    /** Copies the source into a temporary and swaps with it, so assignment
        always notifies, even when the content is unchanged. */
    Value& operator= (const Value& other);

    ~Value() override;

    //==============================================================================
    const Type& getType() const noexcept { return *type; }
    const Data& getData() const noexcept { return data; }

    template <class T>
    bool is() const noexcept { return type == &T::instance(); }

    bool isVoid() const noexcept;
    bool isDefined() const noexcept { return ! isVoid(); }

    /** Whether the type is the plain double type. */
    bool isDouble() const noexcept;

    /** The payload as T stores it; test with is() first. */
    template <class T>
    decltype (auto) get() const { return T::instance().read (data); }

    /** Stores the payload as T: in place when the type is already T,
        otherwise after replacing the type (valueTypeChanged); then
        valueChanged in both cases. */
    template <class T, class P>
    void set (const P& payload)
    {
        const auto& newType = T::instance();
        const typename T::Payload p (payload);

        if (type == &newType)
        {
            if (type->holdsObject())
                type->removeObjectListener (data, this);
            newType.assign (data, p);
            if (type->holdsObject())
                type->addObjectListener (data, this);
        }
        else
        {
            if (type->holdsObject())
                type->removeObjectListener (data, this);
            type->destroy (data);
            type = &newType;
            newType.store (data, p);
            if (type->holdsObject())
                type->addObjectListener (data, this);
            notifyTypeChanged();
        }

        notifyValueChanged();
    }

    /** Stores a bool as a yes/no selector value. */
    void setSelectorBool (bool v);
    /** The payload read as a duration in seconds. */
    juce::RelativeTime getRelativeTime() const;
    /** Stores a time as a date value (milliseconds since 1970). */
    void setDate (juce::Time t);
    /** The 64-bit payload read as a time (milliseconds since 1970). */
    juce::Time getDate() const;

    //==============================================================================
    /** The type's text form of the content. */
    juce::String serialize() const { return type->serialize (data); }

    /** The type's display text of the content. */
    juce::String getPresentationText() const { return type->prettyPrint (data); }

    /** Reads the type's text form from the stream; sends valueChanged only
        when it succeeded. */
    bool parse (TokenStream& stream);

    /** Reads the whole text through the value scanner and the type's parse.
        The value changes (and sends valueChanged) only when the text parsed
        and nothing followed it; otherwise it is left as it was. */
    bool parseText (const juce::String& text);

    //==============================================================================
    virtual std::unique_ptr<ValueEditor> createEditor();
    virtual bool isOwnEditor (const ValueEditor* editor) const;
    virtual Index getNumItems() const;
    virtual Index getItemIndex() const;
    virtual void setItemIndex (Index index);
    virtual bool getLogic() const;
    virtual void setLogic (bool v);
    virtual void getNumericRange (NumericRange& range) const;
    virtual double getNumeric() const;
    virtual bool setNumeric (double number);
    virtual std::unique_ptr<NumberFormatter> createNumberFormatter() const;

    bool holdsObject() const { return type->holdsObject(); }

    /** The held object when the type holds objects, else null. */
    Object* getObject() const
    {
        return type->holdsObject() && data.isPointer() ? static_cast<Object*> (data.getPointer()) : nullptr;
    }
    bool isComposite() const { return type->isComposite (data); }
    Composite* getComposite() const { return type->getComposite (data); }
    bool isConfigurable() const { return type->isConfigurable (data); }
    Configurable* getConfigurable() const { return type->getConfigurable (data); }
    bool isClonable() const { return type->isClonable (data); }
    ClonableObject* clone() const { return type->clone (data); }
    bool isComparable() const { return type->isComparable (data); }
    bool isEditable() const { return type->isEditable (data); }
    bool isEnumerable() const { return type->isEnumerable (data); }
    bool isLogic() const { return type->isLogic (data); }
    bool isNumeric() const { return type->isNumeric (data); }
    bool isPresentable() const { return type->isPresentable (data); }
    void getWidths (ColumnWidths& widths, const Style& style) const { type->getWidths (data, widths, style); }
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const { type->paint (data, g, area, style); }
    ValueViewer* createViewer() const { return type->createViewer (data); }
    bool isPrettyPrintable() const { return type->isPrettyPrintable (data); }
    bool isClassifiable() const { return type->isClassifiable (data); }
    Classifier* getClassifier() const { return type->getClassifier (data); }
    bool isSearchable() const { return type->isSearchable (data); }
    bool matches (const TextSearch& search) const { return type->matches (data, search); }
    bool isSerializable() const { return type->isSerializable (data); }

    //==============================================================================
    /** Exchanges type and content with the other value and tells both
        values' listeners (this value first). */
    void swap (Value& other);

    /** Different types: the order of the type singletons' addresses; else the
        type's comparison when it can compare the two cells; else the order of
        the cells' pointer views. */
    int32_t compare (const Value& other) const;

    bool operator== (const Value& other) const { return compare (other) == 0; }
    bool operator!= (const Value& other) const { return compare (other) != 0; }
    bool operator< (const Value& other) const { return compare (other) < 0; }
    bool operator> (const Value& other) const { return compare (other) > 0; }

    //==============================================================================
    void addListener (ValueListener* listener);
    void removeListener (ValueListener* listener);
    bool hasListenerList() const noexcept { return listeners != nullptr; }
    int getNumListeners() const noexcept { return listeners != nullptr ? listeners->getNumListeners() : 0; }

    void notifyTypeChanged();
    void notifyValueChanged();

    /** The held object changed: valueTypeChanged, then valueChanged. */
    void objectChanged (Object* object) override;

private:
    const Type* type;
    Data data;
    std::unique_ptr<Listeners> listeners;
};

using ValueRef = core::Ref<Value>;
}
