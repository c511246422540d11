#pragma once

#include <lube/types/lube_Type.h>

namespace lube
{
/** Base of every concrete type: the default answers of every operation but
    copy, destroy, prettyPrint and serialize. */
class EmptyType : public Type
{
public:
    bool holdsObject() const override { return false; }
    void addObjectListener (Data&, ObjectListener*) const override {}
    void removeObjectListener (Data&, ObjectListener*) const override {}

    bool isComposite (const Data&) const override { return false; }
    Composite* getComposite (const Data&) const override { return nullptr; }

    bool isClonable (const Data&) const override { return false; }
    ClonableObject* clone (const Data&) const override { return nullptr; }

    bool isComparable (const Data&) const override { return false; }
    bool canCompare (const Data&, const Data&) const override { return false; }
    int32_t compare (const Data&, const Data&) const override { return 0; }

    bool isConfigurable (const Data&) const override { return false; }
    Configurable* getConfigurable (const Data&) const override { return nullptr; }

    bool isEditable (const Data&) const override { return false; }
    std::unique_ptr<ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const ValueEditor*) const override { return false; }

    bool isEnumerable (const Data&) const override { return false; }
    Index getNumItems (const Data&) const override { return Index (0); }
    Index getItemIndex (const Data&) const override { return Index (0); }
    void setItemIndex (Data&, Index) const override {}

    bool isLogic (const Data&) const override { return false; }
    bool getLogic (const Data&) const override { return false; }
    void setLogic (Data&, bool) const override {}

    bool isNumeric (const Data&) const override { return false; }
    void getNumericRange (const Data&, NumericRange&) const override {}
    double getNumeric (const Data&) const override { return 0.0; }
    bool setNumeric (Data&, double) const override { return false; }
    std::unique_ptr<NumberFormatter> createNumberFormatter (const Data&) const override;

    bool isPresentable (const Data&) const override { return false; }
    void getWidths (const Data&, ColumnWidths&, const Style&) const override {}
    void paint (const Data&, juce::Graphics&, const juce::Rectangle<int>&, const Style&) const override {}
    ValueViewer* createViewer (const Data&) const override { return nullptr; }

    bool isPrettyPrintable (const Data&) const override { return true; }

    bool isClassifiable (const Data&) const override { return false; }
    Classifier* getClassifier (const Data&) const override { return nullptr; }

    bool isSearchable (const Data&) const override { return false; }
    bool matches (const Data&, const TextSearch&) const override { return false; }

    bool isSerializable (const Data&) const override { return true; }
    bool parse (Data&, TokenStream&) const override { return false; }

    bool isStorable (const Data&) const override { return false; }
    bool isStoredAs (const Data&, const juce::String&) const override { return false; }
    bool storeAs (Data&, const juce::String&) const override { return false; }

    bool isVariable (const Data&) const override { return false; }
    void* getBinding (const Data&) const override { return nullptr; }
    bool canBind (const Data&, const juce::String&) const override { return false; }
    bool bind (Data&, const juce::String&) const override { return false; }
};
}
