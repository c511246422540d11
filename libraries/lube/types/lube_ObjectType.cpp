#include <lube/types/lube_ObjectType.h>

#include <lube/objects/lube_Classifiable.h>
#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Comparable.h>
#include <lube/objects/lube_Composite.h>
#include <lube/objects/lube_Configurable.h>
#include <lube/objects/lube_Editable.h>
#include <lube/objects/lube_Enumerable.h>
#include <lube/types/lube_Logic.h>
#include <lube/types/lube_Numeric.h>
#include <lube/objects/lube_Presentable.h>
#include <lube/objects/lube_ValueEditor.h>
#include <lube/text/lube_NumberFormatter.h>
#include <lube/text/lube_PrettyPrintable.h>
#include <lube/text/lube_Searchable.h>
#include <lube/objects/lube_Serializable.h>
#include <lube/objects/lube_Storable.h>
#include <lube/objects/lube_Variable.h>

namespace lube
{
namespace
{
template <class I>
I* as (const ValueData& data) noexcept
{
    return dynamic_cast<I*> (ObjectType::getObject (data));
}

const EmptyType& none() noexcept
{
    struct NoObject : EmptyType
    {
        void copy (const Data&, Data& d) const override { d.clear(); }
        void destroy (Data& d) const override { d.clear(); }
        juce::String prettyPrint (const Data&) const override { return {}; }
        juce::String serialize (const Data&) const override { return {}; }
    };
    static const NoObject instance;
    return instance;
}
}

void ObjectType::addObjectListener (Data& data, ObjectListener* listener) const
{
    if (auto* o = getObject (data))
        o->addListener (listener);
}

void ObjectType::removeObjectListener (Data& data, ObjectListener* listener) const
{
    if (auto* o = getObject (data))
        o->removeListener (listener);
}

bool ObjectType::isComposite (const Data& data) const { return as<Composite> (data) != nullptr; }
Composite* ObjectType::getComposite (const Data& data) const { return as<Composite> (data); }
bool ObjectType::isConfigurable (const Data& data) const { return as<Configurable> (data) != nullptr; }
Configurable* ObjectType::getConfigurable (const Data& data) const { return as<Configurable> (data); }

bool ObjectType::isClonable (const Data& data) const { return as<ClonableObject> (data) != nullptr; }

ClonableObject* ObjectType::clone (const Data& data) const
{
    auto* c = as<ClonableObject> (data);
    return c != nullptr ? c->clone() : nullptr;
}

bool ObjectType::isComparable (const Data& data) const { return as<Comparable> (data) != nullptr; }

bool ObjectType::canCompare (const Data& a, const Data& b) const
{
    auto* x = as<Comparable> (a);
    auto* y = as<Comparable> (b);
    if (x == nullptr || y == nullptr)
        return false;
    return x->canCompare (*y);
}

int32_t ObjectType::compare (const Data& a, const Data& b) const
{
    auto* x = as<Comparable> (a);
    auto* y = as<Comparable> (b);
    if (x == nullptr || y == nullptr)
        return none().compare (a, b);
    return x->compare (*y);
}

bool ObjectType::isEditable (const Data& data) const { return as<Editable> (data) != nullptr; }

std::unique_ptr<ValueEditor> ObjectType::createEditor (const Data& data) const
{
    auto* e = as<Editable> (data);
    return e != nullptr ? e->createEditor() : nullptr;
}

bool ObjectType::isOwnEditor (const Data& data, const ValueEditor* editor) const
{
    auto* e = as<Editable> (data);
    return e != nullptr && e->isOwnEditor (editor);
}

bool ObjectType::isEnumerable (const Data& data) const { return as<Enumerable> (data) != nullptr; }

Index ObjectType::getNumItems (const Data& data) const
{
    auto* e = as<Enumerable> (data);
    return e != nullptr ? e->getNumItems() : none().getNumItems (data);
}

Index ObjectType::getItemIndex (const Data& data) const
{
    auto* e = as<Enumerable> (data);
    return e != nullptr ? e->getItemIndex() : none().getItemIndex (data);
}

void ObjectType::setItemIndex (Data& data, Index index) const
{
    if (auto* e = as<Enumerable> (data))
        e->setItemIndex (index);
}

bool ObjectType::isLogic (const Data& data) const { return as<Logic> (data) != nullptr; }

bool ObjectType::getLogic (const Data& data) const
{
    auto* l = as<Logic> (data);
    return l != nullptr && l->getLogic();
}

void ObjectType::setLogic (Data& data, bool v) const
{
    if (auto* l = as<Logic> (data))
        l->setLogic (v);
}

bool ObjectType::isNumeric (const Data& data) const { return as<Numeric> (data) != nullptr; }

std::unique_ptr<NumberFormatter> ObjectType::createNumberFormatter (const Data& data) const
{
    auto* n = as<Numeric> (data);
    return n != nullptr ? n->createNumberFormatter() : nullptr;
}

void ObjectType::getNumericRange (const Data& data, NumericRange& range) const
{
    if (auto* n = as<Numeric> (data))
        n->getNumericRange (range);
}

double ObjectType::getNumeric (const Data& data) const
{
    auto* n = as<Numeric> (data);
    return n != nullptr ? n->getNumeric() : 0.0;
}

bool ObjectType::setNumeric (Data& data, double number) const
{
    auto* n = as<Numeric> (data);
    return n != nullptr && n->setNumeric (number);
}

bool ObjectType::isPresentable (const Data& data) const { return as<Presentable> (data) != nullptr; }

void ObjectType::getWidths (const Data& data, ColumnWidths& widths, const Style& style) const
{
    if (auto* p = as<Presentable> (data))
        p->getWidths (widths, style);
}

void ObjectType::paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const
{
    if (auto* p = as<Presentable> (data))
        p->paint (g, area, style);
}

ValueViewer* ObjectType::createViewer (const Data& data) const
{
    auto* p = as<Presentable> (data);
    return p != nullptr ? p->createViewer() : nullptr;
}

bool ObjectType::isPrettyPrintable (const Data& data) const
{
    if (getObject (data) == nullptr)
        return none().isPrettyPrintable (data);
    return as<PrettyPrintable> (data) != nullptr;
}

juce::String ObjectType::prettyPrint (const Data& data) const
{
    auto* p = as<PrettyPrintable> (data);
    return p != nullptr ? p->prettyPrint() : none().prettyPrint (data);
}

bool ObjectType::isClassifiable (const Data& data) const { return as<Classifiable> (data) != nullptr; }

Classifier* ObjectType::getClassifier (const Data& data) const
{
    auto* c = as<Classifiable> (data);
    return c != nullptr ? c->getClassifier() : nullptr;
}

bool ObjectType::isSearchable (const Data& data) const { return as<Searchable> (data) != nullptr; }

bool ObjectType::matches (const Data& data, const TextSearch& search) const
{
    auto* s = as<Searchable> (data);
    return s != nullptr && s->matches (search);
}

bool ObjectType::isSerializable (const Data& data) const
{
    if (getObject (data) == nullptr)
        return none().isSerializable (data);
    return as<Serializable> (data) != nullptr;
}

juce::String ObjectType::serialize (const Data& data) const
{
    auto* s = as<Serializable> (data);
    return s != nullptr ? s->serialize() : none().serialize (data);
}

bool ObjectType::parse (Data& data, TokenStream& stream) const
{
    auto* s = as<Serializable> (data);
    return s != nullptr && s->parse (stream);
}

bool ObjectType::isStorable (const Data& data) const { return as<Storable> (data) != nullptr; }

bool ObjectType::isStoredAs (const Data& data, const juce::String& key) const
{
    auto* s = as<Storable> (data);
    return s != nullptr && s->isStoredAs (key);
}

bool ObjectType::storeAs (Data& data, const juce::String& key) const
{
    auto* s = as<Storable> (data);
    return s != nullptr && s->storeAs (key);
}

bool ObjectType::isVariable (const Data& data) const { return as<Variable> (data) != nullptr; }

void* ObjectType::getBinding (const Data& data) const
{
    auto* v = as<Variable> (data);
    return v != nullptr ? v->getBinding() : nullptr;
}

bool ObjectType::canBind (const Data& data, const juce::String& name) const
{
    auto* v = as<Variable> (data);
    return v != nullptr && v->canBind (name);
}

bool ObjectType::bind (Data& data, const juce::String& name) const
{
    auto* v = as<Variable> (data);
    return v != nullptr && v->bind (name);
}
}
