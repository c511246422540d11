#pragma once

// The rules of a smart playlist: criteria (a property, an operator of the
// property's family, two values), match all or any, a sort choice, a limit
// by count, size or duration, and an auto-refresh switch; their stored text
// ("ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;") and the limiters that cut
// a result by size or duration. The store supplies the columns, the sort
// choices and what the rules select.

#include <tracks/tracks_TrackListModel.h>

#include <core/core_Dictionary.h>
#include <core/core_Notifier.h>
#include <lube/objects/lube_Columns.h>
#include <lube/table/lube_ColumnsView.h>

#include <memory>
#include <vector>

namespace stuff
{
class Row;
}

namespace tracks
{
class SmartPlaylistModel;
class SmartPlaylistCriterion;

/** Operator codes by family; the first of each family is its default. */
namespace smartOperator
{
enum Family { none = 0, date, choice, number, text, object };

inline constexpr int dateFirst = 1, dateLast = 8, choiceFirst = 9, choiceLast = 10, numberFirst = 11, numberLast = 18,
                     textFirst = 19, textLast = 26, objectFirst = 27, objectLast = 28;

/** The family of a column's prototype: date, then enumerable, numeric,
    searchable, object; none for every other type. */
Family familyOf (const lube::Value& prototype);
/** The family whose codes hold the operator; none outside 1 to 28. */
Family familyOfOperator (int code) noexcept;
int defaultOperator (Family family) noexcept;
/** The label the editor shows ("is", "contains" ...), translated; empty
    outside 1 to 28. */
juce::String getLabel (int code);
} // namespace smartOperator

//==============================================================================
class SmartPlaylistModelListener
{
public:
    virtual ~SmartPlaylistModelListener() = default;
    virtual void rulesChanged (SmartPlaylistModel*) = 0;
    virtual void editingChanged (SmartPlaylistModel*) {}
};

class SmartPlaylistCriterionListener
{
public:
    virtual ~SmartPlaylistCriterionListener() = default;
    virtual void columnChanged (SmartPlaylistCriterion*) = 0;
    virtual void operatorChanged (SmartPlaylistCriterion*) = 0;
    virtual void valuesChanged (SmartPlaylistCriterion*) = 0;
    virtual void criterionDeleted (SmartPlaylistCriterion*) = 0;
};

/** One test of a property: column, operator, value 1 and value 2. */
class SmartPlaylistCriterion
{
public:
    /** Takes the first criteria column and fits operator and values to it. */
    explicit SmartPlaylistCriterion (SmartPlaylistModel& model);
    /** Tells criterionDeleted. */
    ~SmartPlaylistCriterion();

    lube::Id getColumn() const noexcept { return column; }
    int getOperator() const noexcept { return op; }
    void getValues (lube::Value& first, lube::Value& second) const;
    const lube::Value& getValue1() const noexcept { return value1; }
    const lube::Value& getValue2() const noexcept { return value2; }
    SmartPlaylistModel& getModel() const noexcept { return model; }

    /** Tells columnChanged, then fits the operator and the values. */
    void setColumn (lube::Id property);
    void setOperator (int code);
    void setValue (const lube::Value& first);
    void setValues (const lube::Value& first, const lube::Value& second);
    /** Out of the model; destroys this criterion. */
    void remove();

    /** An operator outside the column's family becomes the family's
        default; both values become the column's prototype. */
    void fitOperatorToColumn();

    /** Reads "name,operator,value1,value2" up to the terminator from the
        front of the text and drops what it read; false (nothing kept) for an
        empty text, an unknown property name or an empty operator. */
    bool read (juce::String& text, juce::juce_wchar terminator = ';');
    /** The same from a place in a text that outlives the cursor, which moves past what was read. */
    using Cursor = juce::String::CharPointerType;
    bool read (Cursor& text, juce::juce_wchar terminator = ';');
    /** The stored field without its terminator. */
    juce::String write() const;

    void addListener (SmartPlaylistCriterionListener* l) { listeners.addListener (l); }
    void removeListener (SmartPlaylistCriterionListener* l) { listeners.removeListener (l); }

private:
    void tell (void (SmartPlaylistCriterionListener::*method) (SmartPlaylistCriterion*));
    bool quotes (const lube::Value& value) const;

    SmartPlaylistModel& model;
    lube::Id column;
    int op = 0;
    lube::Value value1, value2;
    core::Notifier<SmartPlaylistCriterion, SmartPlaylistCriterionListener> listeners;
};

//==============================================================================
/** One sort choice: its label and its stored key. */
class SmartPlaylistSortInfoItem : public core::RefCounted
{
public:
    SmartPlaylistSortInfoItem (const juce::String& labelToUse, const juce::String& keyToUse) : label (labelToUse), key (keyToUse) {}
    ~SmartPlaylistSortInfoItem() override = default;
    virtual bool usesColumn (lube::Id) const { return false; }

    const juce::String label, key;
};

/** The sort choices by key; each gets the next index 1, 2, 3 ... in the
    order of addition. */
class SmartPlaylistSortInfo
{
public:
    /** The item's index; an item whose key is known already is not added
        and answers the known index. */
    int add (SmartPlaylistSortInfoItem* item);
    /** 0 for an unknown key. */
    int indexOf (const juce::String& key) const;
    /** Null outside 1 ... size. */
    core::Ref<SmartPlaylistSortInfoItem> getItem (int index) const { return items.getAt (index - 1); }
    int size() const noexcept { return items.size(); }
    void clear() { items.clear(); }

private:
    core::Dictionary<SmartPlaylistSortInfoItem, juce::String> items;
};

//==============================================================================
/** Decides, track by track in result order, whether a track still fits. */
class SmartPlaylistLimiter
{
public:
    virtual ~SmartPlaylistLimiter() = default;
    virtual bool accept (const stuff::Row&) { return true; }
};

/** Sums "size" (bytes): accepted while the total stays within the limit;
    a refused track still counts, so the result is the longest prefix. */
class SmartPlaylistSizeLimiter : public SmartPlaylistLimiter
{
public:
    explicit SmartPlaylistSizeLimiter (uint64_t limitInBytes) : limit (limitInBytes) {}
    bool accept (const stuff::Row& row) override;

private:
    uint64_t total = 0, limit;
};

/** Sums "duration" like the size limiter sums sizes. */
class SmartPlaylistDurationLimiter : public SmartPlaylistLimiter
{
public:
    explicit SmartPlaylistDurationLimiter (juce::RelativeTime limitToUse) : limit (limitToUse) {}
    bool accept (const stuff::Row& row) override;

private:
    juce::RelativeTime total, limit;
};

//==============================================================================
/** A smart playlist (or a folder of them) with its rules. Every setter does
    nothing when the value is unchanged; a changed rule saves the rules, then
    tells the listeners, except while the stored text is being read. */
class SmartPlaylistModel : public TrackListModel
{
public:
    enum LimitUnit { tracksUnit = 1, megabytesUnit, gigabytesUnit, minutesUnit, hoursUnit };

    /** A child with the defaults and the parent's columns. */
    explicit SmartPlaylistModel (TrackListModel* parent);
    /** A root over the columns (not owned: they outlive the model). */
    SmartPlaylistModel (const juce::String& name, lube::Id id, const lube::Columns* columns = nullptr);
    ~SmartPlaylistModel() override;

    juce::String getKindName() const override { return "Smartlist"; }
    /** Its rules choose tracks: each once. */
    bool canHoldTrackTwice() const override { return false; }

    virtual SmartPlaylistSortInfo& getSortInfo() = 0;
    /** The properties criteria may test, in the editor's order; with rebuild
        the labels are made again. */
    virtual const lube::ColumnsView& getCriteriaColumns (bool rebuild) = 0;
    /** Computes the list's tracks from the rules. */
    virtual void update() = 0;
    /** Stores the rules text; nothing here. */
    virtual bool saveRules() { return true; }

    int getNumCriteria() const noexcept { return (int) criteria.size(); }
    SmartPlaylistCriterion* getCriterion (int index) const;
    SmartPlaylistCriterion* addCriterion();
    void removeCriterion (SmartPlaylistCriterion* criterion);
    void clearCriteria();

    void toggleMatchAny();
    void setAutoRefresh (bool on);
    void setLimit (bool on, int32_t value, int32_t unit);
    void setSort (bool on, int32_t index);

    /** Saves (unless loading), then tells the listeners. */
    void rulesChanged();

    bool isEditing() const noexcept { return editing; }
    /** Nothing when unchanged; else tells the listeners; never stored. */
    void setEditing (bool shouldEdit);
    bool isLoading() const noexcept { return loading; }

    bool isMatchAny() const noexcept { return matchAny; }
    bool isAutoRefresh() const noexcept { return autoRefresh; }
    bool isLimited() const noexcept { return limitOn; }
    int32_t getLimitValue() const noexcept { return limitValue; }
    int32_t getLimitUnit() const noexcept { return limitUnit; }
    bool isSorted() const noexcept { return sortOn; }
    /** The chosen sort choice; 0 becomes (and stays) the first choice's. */
    int32_t getSortIndex();
    const lube::Columns* getColumns() const noexcept { return columns; }
    /** The column's prototype; void for a column the model lacks. */
    lube::Value getPrototype (lube::Id column) const;

    /** A criterion tests the property, or the chosen sort choice uses it. */
    bool usesColumn (lube::Id property);
    /** The limiter of the size or duration limit; accepts all otherwise. */
    std::unique_ptr<SmartPlaylistLimiter> createLimiter() const;

    void addListener (SmartPlaylistModelListener* l) { listeners.addListener (l); }
    void removeListener (SmartPlaylistModelListener* l) { listeners.removeListener (l); }

    /** The stored text of the rules. */
    juce::String writeRules();
    /** Reads the stored text into this freshly made model, silently. */
    void parseRules (const juce::String& text);

    /** A value's text with backslash, double quote, comma and semicolon
        escaped by a backslash; other texts stay as they are. */
    static juce::String escapeValueText (const juce::String& text);
    static juce::String unescapeValueText (const juce::String& text);

private:
    friend class SmartPlaylistCriterion;
    void tellRulesChanged();

    core::Notifier<SmartPlaylistModel, SmartPlaylistModelListener> listeners;
    std::vector<std::unique_ptr<SmartPlaylistCriterion>> criteria;
    const lube::Columns* columns = nullptr;
    bool matchAny = false, autoRefresh = true, limitOn = false;
    int32_t limitValue = 25, limitUnit = tracksUnit;
    bool sortOn = false;
    int32_t sortIndex = 0;
    bool editing = false, loading = false;
};
} // namespace tracks
