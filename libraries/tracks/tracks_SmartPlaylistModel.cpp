#include <tracks/tracks_SmartPlaylistModel.h>

#include <core/core_NumberText.h>

#include <tracks/tracks_TrackProperties.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_StringType.h>

#include <stuff/stuff_Row.h>

#include <algorithm>
#include <iterator>
#include <limits>

namespace tracks
{
namespace smartOperator
{
Family familyOf (const lube::Value& prototype)
{
    if (prototype.is<lube::DateType>() || prototype.is<lube::DateAndTimeType>())
        return date;
    if (prototype.isEnumerable())
        return choice;
    if (prototype.isNumeric())
        return number;
    if (prototype.isSearchable())
        return text;
    if (prototype.holdsObject())
        return object;
    return none;
}

Family familyOfOperator (int code) noexcept
{
    if (code >= dateFirst && code <= dateLast)
        return date;
    if (code >= choiceFirst && code <= choiceLast)
        return choice;
    if (code >= numberFirst && code <= numberLast)
        return number;
    if (code >= textFirst && code <= textLast)
        return text;
    if (code >= objectFirst && code <= objectLast)
        return object;
    return none;
}

int defaultOperator (Family family) noexcept
{
    switch (family)
    {
        case date: return dateFirst;
        case choice: return choiceFirst;
        case number: return numberFirst;
        case text: return textFirst;
        case object: return objectFirst;
        case none: break;
    }
    return 0;
}

juce::String getLabel (int code)
{
    static const char* const labels[] = {
        "is", "is not", "is after", "is before", "is in the range", "is not in the range", "is defined", "is not defined", // date
        "is", "is not", // choice
        "is", "is not", "is less than", "is greater than", "is in the range", "is not in the range", "is defined",
        "is not defined", // number
        "contains", "does not contain", "is", "is not", "starts with", "ends with", "is defined", "is not defined", // text
        "is defined", "is not defined", // object
    };
    if (code < 1 || code > (int) std::size (labels))
        return {};
    return TRANS (labels[code - 1]);
}
} // namespace smartOperator

namespace
{
/** The text from the cursor up to the separator; the cursor moves past the
    separator. A backslash keeps the next character from separating. Without
    a separator the whole rest is the field. The rest is never copied: a
    stored text of many fields reads in time linear in its length. */
juce::String takeField (SmartPlaylistCriterion::Cursor& p, juce::juce_wchar separator)
{
    const auto start = p;
    for (;;)
    {
        const auto before = p;
        if (p.isEmpty())
            return juce::String (start, p);
        const auto c = p.getAndAdvance();
        if (c == separator)
            return juce::String (start, before);
        if (c == '\\' && ! p.isEmpty())
            ++p;
    }
}

/** The leading decimal integer, clamped to 32 bits; 0 when none. */
int32_t leadingRuleInteger (const juce::String& text)
{
    return (int32_t) core::parseLeadingInteger (text.toRawUTF8(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

const char* unitCode (int32_t unit)
{
    switch (unit)
    {
        case 1: return "LTR";
        case 2: return "LMB";
        case 3: return "LGB";
        case 4: return "LMN";
        case 5: return "LHR";
        default: return "";
    }
}

/** Reads one stored value field into a copy of the prototype; the
    prototype stays when the field does not parse. */
lube::Value readValue (const lube::Value& prototype, const juce::String& field)
{
    lube::Value value (prototype);
    const bool quoted = field.length() >= 2 && field.startsWithChar ('"') && field.endsWithChar ('"');
    const auto raw = SmartPlaylistModel::unescapeValueText (quoted ? field.substring (1, field.length() - 1) : field);
    lube::StringTextSource source (quoted ? lube::StringType::encodeQuoted (raw) : raw, 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    lube::Value scratch (prototype);
    if (scratch.parse (stream))
        value = scratch;
    return value;
}

/** Tells one criterion operation. */
struct CriterionCall : core::Notification<SmartPlaylistCriterion, SmartPlaylistCriterionListener>
{
    explicit CriterionCall (void (SmartPlaylistCriterionListener::*m) (SmartPlaylistCriterion*)) : method (m) {}
    void call (SmartPlaylistCriterion* c, SmartPlaylistCriterionListener* l) const override { (l->*method) (c); }
    void (SmartPlaylistCriterionListener::*method) (SmartPlaylistCriterion*);
};

struct ModelCall : core::Notification<SmartPlaylistModel, SmartPlaylistModelListener>
{
    explicit ModelCall (void (SmartPlaylistModelListener::*m) (SmartPlaylistModel*)) : method (m) {}
    void call (SmartPlaylistModel* s, SmartPlaylistModelListener* l) const override { (l->*method) (s); }
    void (SmartPlaylistModelListener::*method) (SmartPlaylistModel*);
};
} // namespace

//==============================================================================
SmartPlaylistCriterion::SmartPlaylistCriterion (SmartPlaylistModel& modelToUse) : model (modelToUse)
{
    const auto& view = model.getCriteriaColumns (false);
    if (view.getNumColumns() > 0)
        column = view.getColumnId (0);
    // A new criterion is not in the model's list yet: fitting it tells nobody.
    const auto prototype = model.getPrototype (column);
    op = smartOperator::defaultOperator (smartOperator::familyOf (prototype));
    value1 = prototype;
    value2 = prototype;
}

SmartPlaylistCriterion::~SmartPlaylistCriterion()
{
    tell (&SmartPlaylistCriterionListener::criterionDeleted);
}

void SmartPlaylistCriterion::tell (void (SmartPlaylistCriterionListener::*method) (SmartPlaylistCriterion*))
{
    listeners.notify (this, CriterionCall (method));
}

void SmartPlaylistCriterion::getValues (lube::Value& first, lube::Value& second) const
{
    first = value1;
    second = value2;
}

void SmartPlaylistCriterion::setColumn (lube::Id property)
{
    if (property == column)
        return;
    column = property;
    tell (&SmartPlaylistCriterionListener::columnChanged);
    fitOperatorToColumn();
}

void SmartPlaylistCriterion::setOperator (int code)
{
    if (code == op)
        return;
    op = code;
    tell (&SmartPlaylistCriterionListener::operatorChanged);
    model.rulesChanged();
}

void SmartPlaylistCriterion::setValue (const lube::Value& first)
{
    setValues (first, value2);
}

void SmartPlaylistCriterion::setValues (const lube::Value& first, const lube::Value& second)
{
    const auto differs = [] (const lube::Value& a, const lube::Value& b)
    { return &a.getType() != &b.getType() || a.serialize() != b.serialize() || a != b; };
    if (! differs (first, value1) && ! differs (second, value2))
        return;
    value1 = first;
    value2 = second;
    tell (&SmartPlaylistCriterionListener::valuesChanged);
    model.rulesChanged();
}

void SmartPlaylistCriterion::remove()
{
    model.removeCriterion (this);
}

void SmartPlaylistCriterion::fitOperatorToColumn()
{
    const auto prototype = model.getPrototype (column);
    const auto family = smartOperator::familyOf (prototype);
    if (family != smartOperator::none && smartOperator::familyOfOperator (op) != family)
    {
        op = smartOperator::defaultOperator (family);
        tell (&SmartPlaylistCriterionListener::operatorChanged);
    }
    // setValues tells the model only when the values change; the model hears
    // of the fit once more below either way.
    const bool wasLoading = model.loading;
    model.loading = true;
    setValues (prototype, prototype);
    model.loading = wasLoading;
    model.rulesChanged();
}

bool SmartPlaylistCriterion::quotes (const lube::Value& value) const
{
    if (op >= 19 && op <= 24)
        return true;
    return (op == 9 || op == 10) && ! value.isNumeric();
}

juce::String SmartPlaylistCriterion::write() const
{
    const auto text = [this] (const lube::Value& v)
    {
        const auto q = quotes (v) ? juce::String ("\"") : juce::String();
        return q + SmartPlaylistModel::escapeValueText (v.serialize()) + q;
    };
    return juce::String (getTrackPropertyName (column.get())) + "," + juce::String (op) + "," + text (value1) + "," + text (value2);
}

bool SmartPlaylistCriterion::read (juce::String& text, juce::juce_wchar terminator)
{
    auto cursor = text.getCharPointer();
    if (! read (cursor, terminator))
        return false;
    text = juce::String (cursor);
    return true;
}

bool SmartPlaylistCriterion::read (Cursor& text, juce::juce_wchar terminator)
{
    if (text.isEmpty())
        return false;
    auto rest = text;
    const auto name = takeField (rest, ',');
    const auto id = lube::getPropertyId (name);
    if (id.get() == 0 || name.isEmpty())
        return false;
    const auto opField = takeField (rest, ',');
    if (opField.isEmpty())
        return false;
    const auto first = takeField (rest, ',');
    const auto second = takeField (rest, terminator);
    column = id;
    op = leadingRuleInteger (opField);
    const auto prototype = model.getPrototype (column);
    value1 = readValue (prototype, first);
    value2 = readValue (prototype, second);
    text = rest;
    return true;
}

//==============================================================================
int SmartPlaylistSortInfo::add (SmartPlaylistSortInfoItem* item)
{
    core::Ref<SmartPlaylistSortInfoItem> held (item);
    if (item == nullptr)
        return 0;
    if (const int known = indexOf (item->key); known > 0)
        return known;
    return items.add (item->key, item) + 1;
}

int SmartPlaylistSortInfo::indexOf (const juce::String& key) const
{
    auto item = items.find (key);
    return item != nullptr ? items.indexOf (item.get()) + 1 : 0;
}

//==============================================================================
bool SmartPlaylistSizeLimiter::accept (const stuff::Row& row)
{
    const auto& size = row.getValue (lube::Id (property::size));
    const auto bytes = size.isNumeric() ? size.getNumeric() : 0.0;
    total += bytes > 0 ? (uint64_t) bytes : 0;
    return total <= limit;
}

bool SmartPlaylistDurationLimiter::accept (const stuff::Row& row)
{
    const auto& duration = row.getValue (lube::Id (property::duration));
    if (duration.isNumeric())
        total += duration.getRelativeTime();
    return ! (total > limit);
}

//==============================================================================
SmartPlaylistModel::SmartPlaylistModel (TrackListModel* parentToUse) : TrackListModel (parentToUse)
{
    if (auto* smartParent = dynamic_cast<SmartPlaylistModel*> (parentToUse))
        columns = smartParent->columns;
}

SmartPlaylistModel::SmartPlaylistModel (const juce::String& nameToUse, lube::Id idToUse, const lube::Columns* columnsToUse)
    : TrackListModel (nameToUse, idToUse), columns (columnsToUse)
{
}

SmartPlaylistModel::~SmartPlaylistModel()
{
    criteria.clear();
}

SmartPlaylistCriterion* SmartPlaylistModel::getCriterion (int index) const
{
    return index >= 0 && index < (int) criteria.size() ? criteria[(size_t) index].get() : nullptr;
}

SmartPlaylistCriterion* SmartPlaylistModel::addCriterion()
{
    criteria.push_back (std::make_unique<SmartPlaylistCriterion> (*this));
    auto* added = criteria.back().get();
    rulesChanged();
    return added;
}

void SmartPlaylistModel::removeCriterion (SmartPlaylistCriterion* criterion)
{
    auto it = std::find_if (criteria.begin(), criteria.end(), [criterion] (const auto& c) { return c.get() == criterion; });
    if (it == criteria.end())
        return;
    auto removed = std::move (*it);
    criteria.erase (it);
    rulesChanged();
    removed.reset();
}

void SmartPlaylistModel::clearCriteria()
{
    criteria.clear();
    rulesChanged();
}

void SmartPlaylistModel::toggleMatchAny()
{
    matchAny = ! matchAny;
    rulesChanged();
}

void SmartPlaylistModel::setAutoRefresh (bool on)
{
    if (on == autoRefresh)
        return;
    autoRefresh = on;
    rulesChanged();
}

void SmartPlaylistModel::setLimit (bool on, int32_t value, int32_t unit)
{
    if (on == limitOn && value == limitValue && unit == limitUnit)
        return;
    limitOn = on;
    limitValue = value;
    limitUnit = unit;
    rulesChanged();
}

void SmartPlaylistModel::setSort (bool on, int32_t index)
{
    if (on == sortOn && index == sortIndex)
        return;
    sortOn = on;
    sortIndex = index;
    rulesChanged();
}

void SmartPlaylistModel::rulesChanged()
{
    if (loading)
        return;
    saveRules();
    tellRulesChanged();
}

void SmartPlaylistModel::tellRulesChanged()
{
    listeners.notify (this, ModelCall (&SmartPlaylistModelListener::rulesChanged));
}

void SmartPlaylistModel::setEditing (bool shouldEdit)
{
    if (editing == shouldEdit)
        return;
    editing = shouldEdit;
    listeners.notify (this, ModelCall (&SmartPlaylistModelListener::editingChanged));
}

int32_t SmartPlaylistModel::getSortIndex()
{
    if (sortIndex == 0 && getSortInfo().size() > 0)
        sortIndex = 1;
    return sortIndex;
}

lube::Value SmartPlaylistModel::getPrototype (lube::Id column) const
{
    if (columns == nullptr || ! columns->contains (column))
        return {};
    return columns->getPrototype (column);
}

bool SmartPlaylistModel::usesColumn (lube::Id property)
{
    for (const auto& c : criteria)
        if (c->getColumn() == property)
            return true;
    auto item = getSortInfo().getItem (getSortIndex());
    return item != nullptr && item->usesColumn (property);
}

std::unique_ptr<SmartPlaylistLimiter> SmartPlaylistModel::createLimiter() const
{
    if (limitOn)
    {
        const auto amount = (double) limitValue;
        switch (limitUnit)
        {
            case megabytesUnit: return std::make_unique<SmartPlaylistSizeLimiter> ((uint64_t) (int64_t) (amount * 1048576.0));
            case gigabytesUnit: return std::make_unique<SmartPlaylistSizeLimiter> ((uint64_t) (int64_t) (amount * 1073741824.0));
            case minutesUnit: return std::make_unique<SmartPlaylistDurationLimiter> (juce::RelativeTime (amount * 60.0));
            case hoursUnit: return std::make_unique<SmartPlaylistDurationLimiter> (juce::RelativeTime (amount * 3600.0));
            default: break;
        }
    }
    return std::make_unique<SmartPlaylistLimiter>();
}

juce::String SmartPlaylistModel::writeRules()
{
    const auto onOff = [] (bool b) { return juce::String (b ? "ON" : "OFF"); };
    // A stream grows by doubling: appending to a string copies all of it each time.
    juce::MemoryOutputStream text;
    text << (matchAny ? "ANY" : "ALL") << ";" << onOff (autoRefresh) << ";" << onOff (sortOn) << ";";
    auto item = getSortInfo().getItem (getSortIndex());
    text << (item != nullptr ? item->key : juce::String()) << ";";
    text << onOff (limitOn) << ";" << juce::String (limitValue) << ";" << unitCode (limitUnit) << ";";
    for (const auto& c : criteria)
        text << c->write() << ";";
    return text.toUTF8();
}

void SmartPlaylistModel::parseRules (const juce::String& stored)
{
    loading = true;
    auto rest = stored.getCharPointer();
    matchAny = takeField (rest, ';') != "ALL";
    autoRefresh = takeField (rest, ';') == "ON";
    sortOn = takeField (rest, ';') == "ON";
    sortIndex = 0;
    if (const auto key = takeField (rest, ';'); key.isNotEmpty())
        sortIndex = getSortInfo().indexOf (key);
    limitOn = takeField (rest, ';') == "ON";
    limitValue = leadingRuleInteger (takeField (rest, ';'));
    const auto unit = takeField (rest, ';');
    for (int32_t u = tracksUnit; u <= hoursUnit; ++u)
        if (unit == unitCode (u))
            limitUnit = u;
    for (;;)
    {
        auto criterion = std::make_unique<SmartPlaylistCriterion> (*this);
        if (! criterion->read (rest, ';'))
            break;
        criteria.push_back (std::move (criterion));
    }
    loading = false;
}

juce::String SmartPlaylistModel::escapeValueText (const juce::String& text)
{
    if (! text.containsAnyOf ("\\\",;"))
        return text;
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\\' || c == '"' || c == ',' || c == ';')
            out << '\\';
        out << juce::String::charToString (c);
    }
    return out;
}

juce::String SmartPlaylistModel::unescapeValueText (const juce::String& text)
{
    if (! text.containsChar ('\\'))
        return text;
    juce::String out;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c == '\\' && ! p.isEmpty())
            c = p.getAndAdvance();
        out << juce::String::charToString (c);
    }
    return out;
}
} // namespace tracks
