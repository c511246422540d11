#pragma once

// The behaviour of one kind of value data. Each concrete type class has exactly
// one instance (made on first use, alive until the process ends); two values
// have the same type exactly when they refer to the same instance.

#include <lube/selections/lube_Index.h>
#include <memory>
#include <lube/types/lube_ValueData.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace juce { class Graphics; template <typename> class Rectangle; }

namespace lube
{
class Classifier;
class ClonableObject;
class ColumnWidths;
class Composite;
class Configurable;
class NumberFormatter;
class NumericRange;
class ObjectListener;
class Style;
class TextSearch;
class TokenStream;
class ValueEditor;
class ValueViewer;

/** Operations on a value's data cell, mirroring the object interfaces so that
    a scalar and an object held in a value answer the same questions. */
class Type
{
public:
    using Data = ValueData;

    Type() = default;
    Type (const Type&) = delete;
    Type& operator= (const Type&) = delete;
    virtual ~Type() = default;

    /** Copies the source's data into the (empty) destination. */
    virtual void copy (const Data& source, Data& destination) const = 0;

    /** Releases what the cell holds and empties it. */
    virtual void destroy (Data& data) const = 0;

    virtual bool holdsObject() const = 0;
    virtual void addObjectListener (Data& data, ObjectListener* listener) const = 0;
    virtual void removeObjectListener (Data& data, ObjectListener* listener) const = 0;

    virtual bool isComposite (const Data& data) const = 0;
    virtual Composite* getComposite (const Data& data) const = 0;

    virtual bool isClonable (const Data& data) const = 0;
    /** A new copy that the caller owns, or null. */
    virtual ClonableObject* clone (const Data& data) const = 0;

    virtual bool isComparable (const Data& data) const = 0;
    virtual bool canCompare (const Data& a, const Data& b) const = 0;
    /** Negative, zero or positive. */
    virtual int32_t compare (const Data& a, const Data& b) const = 0;

    virtual bool isConfigurable (const Data& data) const = 0;
    virtual Configurable* getConfigurable (const Data& data) const = 0;

    virtual bool isEditable (const Data& data) const = 0;
    /** A new editor that the caller owns, or null. */
    virtual std::unique_ptr<ValueEditor> createEditor (const Data& data) const = 0;
    virtual bool isOwnEditor (const Data& data, const ValueEditor* editor) const = 0;

    virtual bool isEnumerable (const Data& data) const = 0;
    virtual Index getNumItems (const Data& data) const = 0;
    virtual Index getItemIndex (const Data& data) const = 0;
    virtual void setItemIndex (Data& data, Index index) const = 0;

    virtual bool isLogic (const Data& data) const = 0;
    virtual bool getLogic (const Data& data) const = 0;
    virtual void setLogic (Data& data, bool value) const = 0;

    virtual bool isNumeric (const Data& data) const = 0;
    virtual void getNumericRange (const Data& data, NumericRange& range) const = 0;
    virtual double getNumeric (const Data& data) const = 0;
    /** False when the number is refused. */
    virtual bool setNumeric (Data& data, double number) const = 0;
    /** A new formatter that the caller owns and deletes, or null. */
    virtual std::unique_ptr<NumberFormatter> createNumberFormatter (const Data& data) const = 0;

    virtual bool isPresentable (const Data& data) const = 0;
    virtual void getWidths (const Data& data, ColumnWidths& widths, const Style& style) const = 0;
    virtual void paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const = 0;
    /** A new viewer that the caller owns, or null. */
    virtual ValueViewer* createViewer (const Data& data) const = 0;

    virtual bool isPrettyPrintable (const Data& data) const = 0;
    /** The display text. */
    virtual juce::String prettyPrint (const Data& data) const = 0;

    virtual bool isClassifiable (const Data& data) const = 0;
    /** A new classifier that the caller owns, or null. */
    virtual Classifier* getClassifier (const Data& data) const = 0;

    virtual bool isSearchable (const Data& data) const = 0;
    virtual bool matches (const Data& data, const TextSearch& search) const = 0;

    virtual bool isSerializable (const Data& data) const = 0;
    /** The text form. */
    virtual juce::String serialize (const Data& data) const = 0;
    /** Reads the text form into the cell; false (and the cell unchanged) when
        the next tokens do not fit. Tokens already taken stay taken. */
    virtual bool parse (Data& data, TokenStream& stream) const = 0;

    virtual bool isStorable (const Data& data) const = 0;
    virtual bool isStoredAs (const Data& data, const juce::String& key) const = 0;
    virtual bool storeAs (Data& data, const juce::String& key) const = 0;

    virtual bool isVariable (const Data& data) const = 0;
    virtual void* getBinding (const Data& data) const = 0;
    virtual bool canBind (const Data& data, const juce::String& name) const = 0;
    virtual bool bind (Data& data, const juce::String& name) const = 0;

    /** For types whose compare() is the order of a whole number computed from
        the cell (parsed from its text, say): that number, so that a sort
        computes it once a value rather than at every comparison. False when
        the type has none; the default. */
    virtual bool getSortKey (const Data& data, int64_t& key) const
    {
        juce::ignoreUnused (data, key);
        return false;
    }

    /** For types whose compare() is the order of the code points of a text
        (shorter first where one is the start of the other): appends those code
        points to the buffer, so that a sort reads each text once. False, and
        nothing appended, when the type has none; the default. */
    virtual bool appendSortText (const Data& data, std::vector<juce::juce_wchar>& buffer) const
    {
        juce::ignoreUnused (data, buffer);
        return false;
    }
};

/** Declares the one instance of a concrete type class. The instance is a
    function-local static, so its creation is thread-safe. */
#define LUBE_DECLARE_TYPE_INSTANCE(ClassName)        \
public:                                              \
    static const ClassName& instance()               \
    {                                                \
        static const ClassName theInstance {};          \
        return theInstance;                          \
    }
}
