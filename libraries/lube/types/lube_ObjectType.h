#pragma once

#include <lube/types/lube_EmptyType.h>
#include <lube/objects/lube_Object.h>

namespace lube
{
/** A type whose cell holds a lube::Object (or null). Every interface
    operation is forwarded to the held object; with no object the answers are
    EmptyType's. */
class ObjectType : public EmptyType
{
public:
    using Data = ValueData;

    /** The held object, or null. */
    static Object* getObject (const Data& data) noexcept
    {
        return data.isPointer() ? static_cast<Object*> (data.getPointer()) : nullptr;
    }

    bool holdsObject() const override { return true; }
    void addObjectListener (Data& data, ObjectListener* listener) const override;
    void removeObjectListener (Data& data, ObjectListener* listener) const override;

    bool isComposite (const Data& data) const override;
    Composite* getComposite (const Data& data) const override;
    bool isConfigurable (const Data& data) const override;
    Configurable* getConfigurable (const Data& data) const override;

    bool isClonable (const Data& data) const override;
    ClonableObject* clone (const Data& data) const override;

    bool isComparable (const Data& data) const override;
    bool canCompare (const Data& a, const Data& b) const override;
    int32_t compare (const Data& a, const Data& b) const override;

    bool isEditable (const Data& data) const override;
    std::unique_ptr<ValueEditor> createEditor (const Data& data) const override;
    bool isOwnEditor (const Data& data, const ValueEditor* editor) const override;

    bool isEnumerable (const Data& data) const override;
    Index getNumItems (const Data& data) const override;
    Index getItemIndex (const Data& data) const override;
    void setItemIndex (Data& data, Index index) const override;

    bool isLogic (const Data& data) const override;
    bool getLogic (const Data& data) const override;
    void setLogic (Data& data, bool v) const override;

    bool isNumeric (const Data& data) const override;
    std::unique_ptr<NumberFormatter> createNumberFormatter (const Data& data) const override;
    void getNumericRange (const Data& data, NumericRange& range) const override;
    double getNumeric (const Data& data) const override;
    bool setNumeric (Data& data, double number) const override;

    bool isPresentable (const Data& data) const override;
    void getWidths (const Data& data, ColumnWidths& widths, const Style& style) const override;
    void paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const override;
    ValueViewer* createViewer (const Data& data) const override;

    bool isPrettyPrintable (const Data& data) const override;
    juce::String prettyPrint (const Data& data) const override;

    bool isClassifiable (const Data& data) const override;
    Classifier* getClassifier (const Data& data) const override;

    bool isSearchable (const Data& data) const override;
    bool matches (const Data& data, const TextSearch& search) const override;

    bool isSerializable (const Data& data) const override;
    juce::String serialize (const Data& data) const override;
    bool parse (Data& data, TokenStream& stream) const override;

    bool isStorable (const Data& data) const override;
    bool isStoredAs (const Data& data, const juce::String& key) const override;
    bool storeAs (Data& data, const juce::String& key) const override;

    bool isVariable (const Data& data) const override;
    void* getBinding (const Data& data) const override;
    bool canBind (const Data& data, const juce::String& name) const override;
    bool bind (Data& data, const juce::String& name) const override;
};

/** Holds a shared C: copy shares the object and adds a reference; destroy
    releases it (deleting the object at the last reference). */
template <class C>
class ObjectRefType : public ObjectType
{
    LUBE_DECLARE_TYPE_INSTANCE (ObjectRefType)

public:
    using Payload = core::Ref<C>;

    void store (Data& data, const Payload& object) const
    {
        if (object != nullptr)
        {
            Object* o = object.get();
            o->addRef();
            data.setPointer (o);
        }
        else
        {
            data.setPointer (nullptr);
        }
    }

    void assign (Data& data, const Payload& object) const
    {
        Payload keep (object); // the new object may be the old one
        destroy (data);
        store (data, keep);
    }

    /** The held object as a C, or null. */
    C* read (const Data& data) const { return dynamic_cast<C*> (getObject (data)); }

    void copy (const Data& source, Data& destination) const override { store (destination, Payload (read (source))); }

    void destroy (Data& data) const override
    {
        if (auto* c = read (data))
        {
            const Object* o = c;
            if (o->release())
                delete o;
        }
        data.clear();
    }
};

/** Holds a private C: copy stores a clone of the source's object; destroy
    deletes it. C implements ClonableObject. */
template <class C>
class ObjectValType : public ObjectType
{
    LUBE_DECLARE_TYPE_INSTANCE (ObjectValType)

public:
    using Payload = const C*;

    /** Stores a clone of the given object (null stores null). */
    void store (Data& data, const C* object) const
    {
        C* c = nullptr;
        if (object != nullptr)
        {
            auto* copied = object->clone();
            c = dynamic_cast<C*> (copied);
            if (c == nullptr)
                delete copied;
        }
        data.setPointer (c != nullptr ? static_cast<Object*> (c) : nullptr);
    }

    void assign (Data& data, const C* object) const
    {
        Data fresh;
        store (fresh, object);
        destroy (data);
        data = fresh;
    }

    C* read (const Data& data) const { return dynamic_cast<C*> (getObject (data)); }

    void copy (const Data& source, Data& destination) const override { store (destination, read (source)); }

    void destroy (Data& data) const override
    {
        if (auto* c = read (data))
            delete static_cast<const Object*> (c);
        data.clear();
    }
};
}
