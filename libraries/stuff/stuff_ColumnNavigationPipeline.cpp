#include <stuff/stuff_ColumnNavigationPipeline.h>

#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Row.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_Type.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string_view>

namespace stuff
{
//==============================================================================
namespace
{
uint64_t mix (uint64_t h, uint64_t v) noexcept
{
    // Every bit of the input reaches the low bits that pick a slot.
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

uint64_t hashBytes (const char* bytes, size_t length, uint64_t h) noexcept
{
    for (; length >= 8; bytes += 8, length -= 8)
    {
        uint64_t word;
        std::memcpy (&word, bytes, 8);
        h = (h ^ word) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    std::memcpy (&tail, bytes, length);
    return mix (h ^ tail, length);
}

/** Appends the code point in UTF-8, whose byte order is the order of the code
    points; false for one beyond the four-byte form. */
bool appendUtf8 (juce::juce_wchar c, std::string& out)
{
    const auto u = (uint32_t) c;
    if (u < 0x80)
        out += (char) u;
    else if (u < 0x800)
    {
        out += (char) (0xc0 | (u >> 6));
        out += (char) (0x80 | (u & 0x3f));
    }
    else if (u < 0x10000)
    {
        out += (char) (0xe0 | (u >> 12));
        out += (char) (0x80 | ((u >> 6) & 0x3f));
        out += (char) (0x80 | (u & 0x3f));
    }
    else if (u <= 0x1fffff)
    {
        out += (char) (0xf0 | (u >> 18));
        out += (char) (0x80 | ((u >> 12) & 0x3f));
        out += (char) (0x80 | ((u >> 6) & 0x3f));
        out += (char) (0x80 | (u & 0x3f));
    }
    else
        return false;
    return true;
}

bool isLeftOut (const lube::Value& v)
{
    // A void value is listed: only defined values with an empty text are
    // left out.
    if (! v.isDefined())
        return false;
    const auto text = v.getPresentationText();
    return text.isEmpty() || text == "\"\"";
}

size_t slotsFor (size_t entries)
{
    // At most half full.
    size_t n = 64;
    while (n < entries * 2)
        n *= 2;
    return n;
}
}

//==============================================================================
bool RowPositions::find (const Rows* view, const Rows* list)
{
    everyRow = true;
    numRows = 0;
    positions.clear();
    if (view == nullptr || list == nullptr)
        return false;
    if (view == list)
    {
        numRows = view->getSize().get();
        return true;
    }
    const auto* filtered = dynamic_cast<const FilteredRows*> (view);
    if (filtered == nullptr)
        return false;
    RowPositions below;
    if (! below.find (filtered->getSource(), list))
        return false;
    // The visible positions of the filtered view, walked along its hidden
    // ranges, then looked up below.
    const auto& filter = filtered->getFilter();
    const auto& hidden = filter.getHidden();
    const auto numRanges = hidden.getNumRanges().get();
    const auto size = juce::jmin (filter.getSize().get(), below.size());
    everyRow = false;
    positions.reserve ((size_t) juce::jmax<int64_t> (0, filter.getNumVisible().get()));
    int64_t position = 0;
    for (int64_t r = 0; r <= numRanges; ++r)
    {
        lube::Index start (size), length (0);
        if (r < numRanges)
            hidden.getRange (lube::Index (r), start, length);
        for (const auto end = juce::jmin (start.get(), size); position < end; ++position)
            positions.push_back ((uint32_t) below[position]);
        position = start.get() + length.get();
    }
    return true;
}

//==============================================================================
/** The hash tables (the groups by key, and the texts seen by type and
    characters; a slot holds an entry's number + 1, 0 when free) and the
    state of a pass. */
struct ColumnValueGroups::Table
{
    struct Seen
    {
        const lube::Type* type;
        uint64_t hash;
        uint32_t start, length;
        uint32_t group;
        bool leftOut;
    };

    /** A text's storage seen before: texts that share their characters'
        storage (equal texts read from one collection do) are found by its
        address, without reading the characters. A slot holds what a row of
        the text needs, so that a row reads nothing else. */
    struct Held
    {
        const char* characters; // null: a free slot
        const lube::Type* type;
        uint32_t seen, group;
        bool leftOut;
    };

    std::vector<uint32_t> groupSlots;
    std::vector<Seen> seen;
    std::string seenTexts;
    std::vector<uint32_t> seenSlots;
    std::vector<Held> heldSlots;
    // The texts found by their storage, held so that no storage is freed and
    // reused for another text during the pass.
    std::vector<juce::String> heldTexts;
    bool holding = true;

    const lube::Type* lastType = nullptr;
    const lube::StringType* textType = nullptr;
    std::vector<juce::juce_wchar> codePoints;
    std::string scratch;

    void clear()
    {
        groupSlots.clear();
        clearPass();
    }

    /** Drops what only a pass needs: the groups stay found by their keys. */
    void clearPass()
    {
        seen = {};
        seenTexts = {};
        seenSlots = {};
        heldSlots = {};
        heldTexts = {};
        holding = true;
        lastType = nullptr;
        textType = nullptr;
    }

    static void place (std::vector<uint32_t>& slots, uint32_t entry, uint64_t hash)
    {
        const size_t mask = slots.size() - 1;
        size_t i = (size_t) hash & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = entry + 1;
    }

    const Seen* findSeen (const lube::Type* type, uint64_t hash, const char* text, size_t length) const noexcept
    {
        if (seenSlots.empty())
            return nullptr;
        const size_t mask = seenSlots.size() - 1;
        for (size_t i = (size_t) hash & mask;; i = (i + 1) & mask)
        {
            const auto slot = seenSlots[i];
            if (slot == 0)
                return nullptr;
            const auto& s = seen[slot - 1];
            if (s.hash == hash && s.type == type && s.length == length && std::memcmp (seenTexts.data() + s.start, text, length) == 0)
                return &s;
        }
    }

    static uint64_t hashOfStorage (const lube::Type* type, const char* characters) noexcept
    {
        return mix ((uint64_t) reinterpret_cast<uintptr_t> (type), (uint64_t) reinterpret_cast<uintptr_t> (characters));
    }

    /** The slot of the text's storage; null when none. */
    const Held* findHeld (const lube::Type* type, const char* characters, uint64_t hash) const noexcept
    {
        if (heldSlots.empty())
            return nullptr;
        const size_t mask = heldSlots.size() - 1;
        for (size_t i = (size_t) hash & mask;; i = (i + 1) & mask)
        {
            const auto& h = heldSlots[i];
            if (h.characters == nullptr)
                return nullptr;
            if (h.characters == characters && h.type == type)
                return &h;
        }
    }

    static void placeHeld (std::vector<Held>& slots, const Held& held, uint64_t hash) noexcept
    {
        const size_t mask = slots.size() - 1;
        size_t i = (size_t) hash & mask;
        while (slots[i].characters != nullptr)
            i = (i + 1) & mask;
        slots[i] = held;
    }

    void addHeld (const juce::String& text, const lube::Type* type, uint64_t hash, const Seen& s)
    {
        if ((heldTexts.size() + 1) * 2 > heldSlots.size())
        {
            std::vector<Held> grown (slotsFor (heldTexts.size() + 1), Held { nullptr, nullptr, 0, 0, false });
            for (const auto& h : heldSlots)
                if (h.characters != nullptr)
                    placeHeld (grown, h, hashOfStorage (h.type, h.characters));
            heldSlots = std::move (grown);
        }
        heldTexts.push_back (text);
        placeHeld (heldSlots, { text.getCharPointer().getAddress(), type, (uint32_t) (&s - seen.data()), s.group, s.leftOut }, hash);
        // Texts that share no storage (each row its own copy) are not
        // looked up by their storage any longer.
        if (heldTexts.size() > 1024 && heldTexts.size() > 2 * seen.size())
        {
            holding = false;
            heldSlots = {};
            heldTexts = {};
        }
    }

    const Seen& addSeen (const lube::Type* type, uint64_t hash, const char* text, size_t length, uint32_t group, bool leftOut)
    {
        if ((seen.size() + 1) * 2 > seenSlots.size())
        {
            seenSlots.assign (slotsFor (seen.size() + 1), 0);
            for (uint32_t e = 0; e < (uint32_t) seen.size(); ++e)
                place (seenSlots, e, seen[e].hash);
        }
        const auto e = (uint32_t) seen.size();
        seen.push_back ({ type, hash, (uint32_t) seenTexts.size(), (uint32_t) length, group, leftOut });
        seenTexts.append (text, length);
        place (seenSlots, e, hash);
        return seen.back();
    }
};

ColumnValueGroups::ColumnValueGroups() : table (std::make_unique<Table>()) {}

ColumnValueGroups::~ColumnValueGroups() = default;

void ColumnValueGroups::clear()
{
    rows = nullptr;
    column = {};
    rowCount = 0;
    groupOfRow.clear();
    leftOutRow.clear();
    textOfRow.clear();
    groups.clear();
    order.clear();
    texts.clear();
    table->clear();
    // The lists made so far keep showing the old values.
    values = std::make_shared<std::deque<lube::Value>>();
    kinds.clear();
}

bool ColumnValueGroups::kindFits (const lube::Type* type, Kind kind)
{
    // Keys of one type are all numbers or all texts, else they do not order.
    for (auto& k : kinds)
        if (k.first == type)
            return k.second == kind;
    kinds.emplace_back (type, kind);
    return true;
}

bool ColumnValueGroups::makeKey (const lube::Value& v, Key& key, std::vector<juce::juce_wchar>& codePoints, std::string& scratch) const
{
    const auto& type = v.getType();
    key = {};
    key.type = &type;
    uint64_t h = mix (0, (uint64_t) reinterpret_cast<uintptr_t> (&type));
    if (v.isVoid())
    {
        key.hash = h;
        return true;
    }
    if (! type.canCompare (v.getData(), v.getData()))
        return false;
    if (type.getSortKey (v.getData(), key.number))
    {
        key.kind = Kind::number;
        key.hash = mix (h, (uint64_t) key.number);
        return true;
    }
    codePoints.clear();
    if (! type.appendSortText (v.getData(), codePoints))
        return false;
    scratch.clear();
    for (auto c : codePoints)
        if (! appendUtf8 (c, scratch))
            return false;
    if (scratch.size() > std::numeric_limits<uint32_t>::max())
        return false;
    key.kind = Kind::text;
    key.text = scratch.data();
    key.length = (uint32_t) scratch.size();
    key.hash = hashBytes (scratch.data(), scratch.size(), h);
    return true;
}

bool ColumnValueGroups::equal (const Group& g, const Key& key) const noexcept
{
    if (g.hash != key.hash || g.type != key.type || g.kind != key.kind)
        return false;
    switch (key.kind)
    {
        case Kind::empty: return true;
        case Kind::number: return g.number == key.number;
        case Kind::text: return g.textLength == key.length && std::memcmp (texts.data() + g.textStart, key.text, key.length) == 0;
    }
    return false;
}

uint32_t ColumnValueGroups::lookUp (const Key& key) const noexcept
{
    const auto& slots = table->groupSlots;
    if (slots.empty())
        return noGroup;
    const size_t mask = slots.size() - 1;
    for (size_t i = (size_t) key.hash & mask;; i = (i + 1) & mask)
    {
        const auto slot = slots[i];
        if (slot == 0)
            return noGroup;
        if (equal (groups[slot - 1], key))
            return slot - 1;
    }
}

uint32_t ColumnValueGroups::addGroup (const Key& key)
{
    auto& slots = table->groupSlots;
    if ((groups.size() + 1) * 2 > slots.size())
    {
        slots.assign (slotsFor (groups.size() + 1), 0);
        for (uint32_t g = 0; g < (uint32_t) groups.size(); ++g)
            Table::place (slots, g, groups[g].hash);
    }
    const auto g = (uint32_t) groups.size();
    groups.push_back ({ key.type, key.kind, -1, key.number, (uint32_t) texts.size(), key.length, key.hash, noGroup, noGroup, noGroup,
                        noGroup, -1, -1 });
    texts.append (key.text, key.length);
    Table::place (slots, g, key.hash);
    return g;
}

uint32_t ColumnValueGroups::groupOf (const lube::Value& v)
{
    Key key;
    if (! makeKey (v, key, table->codePoints, table->scratch) || ! kindFits (key.type, key.kind))
        return noGroup;
    const auto g = lookUp (key);
    return g != noGroup ? g : addGroup (key);
}

void ColumnValueGroups::begin (int64_t numRows, bool skipEmpty)
{
    clear();
    skipping = skipEmpty;
    rowCount = juce::jmax<int64_t> (0, numRows);
    groupOfRow.assign ((size_t) rowCount, noGroup);
    leftOutRow.assign ((size_t) rowCount, 0);
    textOfRow.assign ((size_t) rowCount, noGroup);
}

bool ColumnValueGroups::add (int64_t position, const lube::Value& v)
{
    if (position < 0 || position >= rowCount)
        return true;
    auto& t = *table;
    const auto& type = v.getType();
    if (&type != t.lastType)
    {
        t.lastType = &type;
        t.textType = dynamic_cast<const lube::StringType*> (&type);
    }
    uint32_t g = noGroup, text = noGroup;
    bool leftOut = false, firstOfText = false;
    if (t.textType != nullptr)
    {
        // A text of a type and its characters make the same key and show
        // the same text each time: a text seen before needs neither again.
        const auto& string = t.textType->read (v.getData());
        const char* characters = string.getCharPointer().getAddress();
        const auto storageHash = Table::hashOfStorage (&type, characters);
        if (const auto* held = t.holding ? t.findHeld (&type, characters, storageHash) : nullptr)
        {
            g = held->group;
            leftOut = held->leftOut;
            text = held->seen;
        }
        else
        {
            const auto length = std::strlen (characters);
            const auto hash = hashBytes (characters, length, (uint64_t) reinterpret_cast<uintptr_t> (&type));
            const auto* seen = t.findSeen (&type, hash, characters, length);
            if (seen == nullptr)
            {
                const auto made = groupOf (v);
                if (made == noGroup)
                    return false;
                seen = &t.addSeen (&type, hash, characters, length, made, skipping && isLeftOut (v));
                firstOfText = true;
            }
            if (t.holding)
                t.addHeld (string, &type, storageHash, *seen);
            g = seen->group;
            leftOut = seen->leftOut;
            text = (uint32_t) (seen - t.seen.data());
        }
    }
    else
    {
        g = groupOf (v);
        if (g == noGroup)
            return false;
        // Members of a group that is not a text hold equal contents.
        auto& group = groups[g];
        if (group.leftOut < 0)
            group.leftOut = skipping && isLeftOut (v) ? 1 : 0;
        leftOut = group.leftOut != 0;
    }
    groupOfRow[(size_t) position] = g;
    leftOutRow[(size_t) position] = leftOut ? 1 : 0;
    textOfRow[(size_t) position] = text;
    // A text seen before changes nothing below: its first row set what it
    // could (the group's first member, and its value unless left out).
    if (text != noGroup && ! firstOfText)
        return true;
    auto& group = groups[g];
    if (group.firstValue == noGroup)
    {
        group.firstValue = (uint32_t) values->size();
        group.firstPosition = position;
        group.firstText = text;
        values->push_back (v);
    }
    // The group's value is its first member that is not left out.
    if (group.value == noGroup && ! leftOut)
    {
        if (group.firstPosition == position)
            group.value = group.firstValue;
        else
        {
            group.value = (uint32_t) values->size();
            values->push_back (v);
        }
        group.valuePosition = position;
        group.valueText = text;
    }
    return true;
}

void ColumnValueGroups::finish (const core::Ref<Rows>& source, lube::Id id)
{
    rows = source;
    column = id;
    order.resize (groups.size());
    for (uint32_t g = 0; g < (uint32_t) groups.size(); ++g)
        order[g] = g;
    std::sort (order.begin(), order.end(), [this] (uint32_t a, uint32_t b) {
        const auto& x = groups[a];
        const auto& y = groups[b];
        if (x.type != y.type)
            return std::less<const lube::Type*>() (x.type, y.type);
        if (x.kind != y.kind)
            return x.kind < y.kind; // a void value's own type has no other values
        if (x.kind == Kind::number)
            return x.number < y.number;
        // UTF-8 bytes order as their code points, a start before the longer.
        return std::string_view (texts.data() + x.textStart, x.textLength) < std::string_view (texts.data() + y.textStart, y.textLength);
    });
    table->clearPass();
}

bool ColumnValueGroups::build (const core::Ref<Rows>& source, lube::Id id, bool skipEmpty)
{
    clear();
    if (source == nullptr)
        return false;
    begin (source->getSize().get(), skipEmpty);
    bool keyed = true;
    source->forEachValue (id, [&] (int64_t position, const lube::Value& v) {
        if (keyed && ! add (position, v))
            keyed = false;
    });
    if (! keyed)
    {
        clear();
        return false;
    }
    finish (source, id);
    return true;
}

bool ColumnValueGroups::isFor (const Rows* r, lube::Id id) const
{
    return r != nullptr && r == rows.get() && id == column && r->getSize().get() == rowCount;
}

lube::Values ColumnValueGroups::getSortedValues() const
{
    int count = 0;
    for (const auto& group : groups)
        count += group.value != noGroup ? 1 : 0;
    // The list shows the groups' values: nothing is copied.
    std::vector<const lube::Value*> shown;
    shown.reserve ((size_t) count);
    for (auto g : order)
        if (groups[g].value != noGroup)
            shown.push_back (&(*values)[groups[g].value]);
    return lube::Values::showing (values, std::move (shown));
}

lube::Values ColumnValueGroups::getSortedValues (const RowPositions& view, bool skipEmpty) const
{
    if (view.everyRow && view.numRows == rowCount && skipEmpty == skipping)
        return getSortedValues();
    // The first row of each group in the view that shows.
    std::vector<int64_t> first (groups.size(), -1);
    int count = 0;
    const auto n = view.size();
    for (int64_t i = 0; i < n; ++i)
    {
        const auto p = view[i];
        if (p < 0 || p >= rowCount)
            continue;
        const auto g = groupOfRow[(size_t) p];
        if (g != noGroup && first[g] < 0 && ! (skipEmpty && leftOutRow[(size_t) p] != 0))
        {
            first[g] = p;
            ++count;
        }
    }
    std::vector<const lube::Value*> shown;
    shown.reserve ((size_t) count);
    std::vector<core::Ref<Row>> read; // the rows whose own values are listed
    for (auto g : order)
    {
        const auto p = first[g];
        if (p < 0)
            continue;
        // A row that holds a value kept (or the same text of the same type)
        // needs no reading.
        const auto& group = groups[g];
        const auto text = textOfRow[(size_t) p];
        if (p == group.firstPosition || (text != noGroup && text == group.firstText))
            shown.push_back (&(*values)[group.firstValue]);
        else if (p == group.valuePosition || (text != noGroup && text == group.valueText))
            shown.push_back (&(*values)[group.value]);
        else
        {
            read.push_back (rows->getRow (lube::Index (p)));
            shown.push_back (read.back() != nullptr ? &read.back()->getValue (column) : &Row::getEmptyValue());
        }
    }
    if (read.empty())
        return lube::Values::showing (values, std::move (shown)); // nothing is copied
    // A row's own value may change later: the list holds copies.
    lube::Values list;
    list.reserve (count);
    for (const auto* v : shown)
        list.add (*v);
    return list;
}

uint32_t ColumnValueGroups::find (const lube::Value& value) const
{
    std::vector<juce::juce_wchar> codePoints;
    std::string scratch;
    Key key;
    return makeKey (value, key, codePoints, scratch) ? lookUp (key) : noGroup;
}

//==============================================================================
ColumnGroupsCache::ColumnGroupsCache (RowsPort& port) : input (&port)
{
    input->addListener (this);
}

ColumnGroupsCache::~ColumnGroupsCache()
{
    detach();
}

void ColumnGroupsCache::detach()
{
    if (input != nullptr)
        input->removeListener (this);
    input = nullptr;
    reset();
}

void ColumnGroupsCache::portDeleted (pipes::ConnectionPortBase*)
{
    input = nullptr;
    reset();
}

void ColumnGroupsCache::stopHearing()
{
    if (heard != nullptr)
        heard->removeListener (this);
    heard = nullptr;
}

void ColumnGroupsCache::reset()
{
    stopHearing();
    base = nullptr;
    forget();
}

void ColumnGroupsCache::forget()
{
    for (auto& e : entries)
    {
        e.read = false;
        e.groups.reset();
    }
    ++generation;
}

void ColumnGroupsCache::drop (lube::Id column)
{
    for (auto& e : entries)
        if (e.column == column)
        {
            e.read = false;
            e.groups.reset();
        }
    ++generation;
}

void ColumnGroupsCache::setColumns (const std::vector<lube::Id>& columns)
{
    for (auto id : columns)
        if (std::none_of (entries.begin(), entries.end(), [id] (const Entry& e) { return e.column == id; }))
            entries.push_back ({ id, false, nullptr });
}

core::Ref<Rows> ColumnGroupsCache::getRows()
{
    return input != nullptr ? input->getReference() : core::Ref<Rows>();
}

const ColumnValueGroups* ColumnGroupsCache::get (lube::Id column)
{
    auto rows = getRows();
    if (rows == nullptr || ! column.isValid())
        return nullptr;
    if (rows != base)
    {
        reset();
        base = rows;
        // The list below tells of its changes.
        if (auto* bottom = dynamic_cast<NodeRows*> (const_cast<Rows*> (base->getSourceRows())))
        {
            heard = bottom;
            heard->addListener (this);
        }
    }
    setColumns ({ column });
    auto wanted = std::find_if (entries.begin(), entries.end(), [column] (const Entry& e) { return e.column == column; });
    if (! wanted->read)
    {
        // Every column not read yet is read now, in one visit of the rows
        // when the list holds them (each row is fetched once for all the
        // columns), else column by column in the rows' own way (a view reads
        // its rows in place, without taking a reference to each: taking them
        // writes to every row).
        const auto size = base->getSize().get();
        const auto first = size > 0 ? base->getRow (lube::Index (0)) : core::Ref<Row>();
        struct Pending
        {
            Entry* entry;
            std::unique_ptr<ColumnValueGroups> groups;
            bool keyed = true;
        };
        std::vector<Pending> pending;
        for (auto& e : entries)
        {
            if (e.read)
                continue;
            e.read = true;
            const auto& probe = first != nullptr ? first->getValue (e.column) : Row::getEmptyValue();
            if (probe.getType().isClassifiable (probe.getData()))
                continue;
            pending.push_back ({ &e, std::make_unique<ColumnValueGroups>() });
            pending.back().groups->begin (size, true);
        }
        const bool inPlace = ! pending.empty() && base->forEachRow ([&] (int64_t position, const Row* row) {
            for (auto& p : pending)
                if (p.keyed && ! p.groups->add (position, row != nullptr ? row->getValue (p.entry->column) : Row::getEmptyValue()))
                    p.keyed = false;
        });
        for (auto& p : pending)
        {
            if (! inPlace)
                base->forEachValue (p.entry->column, [&] (int64_t position, const lube::Value& v) {
                    if (p.keyed && ! p.groups->add (position, v))
                        p.keyed = false;
                });
            if (p.keyed)
            {
                p.groups->finish (base, p.entry->column);
                p.entry->groups = std::move (p.groups);
            }
        }
    }
    return wanted->groups != nullptr && wanted->groups->isFor (base.get(), column) ? wanted->groups.get() : nullptr;
}

//==============================================================================
ColumnValuesExtractor::ColumnValuesExtractor()
{
    column.setValue (juce::String());
    active.setValue (false);
    withAll.setValue (false);
    skipEmpty.setValue (true);
    sorted.setValue (true);
    unique.setValue (true);
}

bool ColumnValuesExtractor::listFromShared (const core::Ref<Rows>& source, lube::Id id, bool skip, lube::Values& list)
{
    if (shared == nullptr)
        return false;
    const auto* sharedGroups = shared->get (id);
    RowPositions view;
    if (sharedGroups == nullptr || ! view.find (source.get(), sharedGroups->getRows()))
        return false;
    list = sharedGroups->getSortedValues (view, skip);
    return true;
}

void ColumnValuesExtractor::process()
{
    groupsValid = false;
    lube::Values list;
    auto source = rows.getReference();
    if (active.getValue() && source != nullptr)
    {
        const auto id = lube::getPropertyId (column.getValue());
        const auto size = source->getSize().get();
        const bool skip = skipEmpty.getValue();
        const bool distinct = sorted.getValue() && unique.getValue();
        if (! id.isValid() || size <= 0)
        {
            made = {};
        }
        else if (shared != nullptr && distinct && made.rows == source && made.size == size && made.generation == shared->getGeneration()
                 && made.column == id && made.skipEmpty == skip)
        {
            // The same rows as last time, and they have not changed.
            list = made.list;
        }
        else
        {
            made = {};
            const auto first = source->getRow (lube::Index (0));
            const auto& probe = first != nullptr ? first->getValue (id) : lube::Values().get (0);
            if (probe.getType().isClassifiable (probe.getData()))
            {
                std::unique_ptr<lube::Classifier> classifier (probe.getType().getClassifier (probe.getData()));
                for (int64_t i = 0; i < size; ++i)
                    if (auto row = source->getRow (lube::Index (i)))
                        classifier->addValue (row->getValue (id));
                list = classifier->getClasses();
            }
            else if (distinct && listFromShared (source, id, skip, list))
            {
                made = { source, size, shared->getGeneration(), id, skip, list };
            }
            else if (distinct && groups.build (source, id, skip))
            {
                groupsValid = true;
                list = groups.getSortedValues();
            }
            else
            {
                // Values are collected by address and sorted and joined
                // there; the list gets each kept value once.
                std::vector<core::Ref<Row>> held;
                std::vector<const lube::Value*> found;
                held.reserve ((size_t) size);
                found.reserve ((size_t) size);
                for (int64_t i = 0; i < size; ++i)
                {
                    auto row = source->getRow (lube::Index (i));
                    if (row == nullptr)
                        continue;
                    const auto& v = row->getValue (id);
                    if (skip && isLeftOut (v))
                        continue;
                    found.push_back (&v);
                    held.push_back (std::move (row));
                }
                const auto less = [] (const lube::Value* a, const lube::Value* b) { return a->compare (*b) < 0; };
                if (sorted.getValue())
                    std::stable_sort (found.begin(), found.end(), less);
                const bool join = unique.getValue();
                const lube::Value* previous = nullptr;
                for (auto* v : found)
                {
                    if (join && previous != nullptr && previous->compare (*v) == 0)
                        continue;
                    list.add (*v);
                    previous = v;
                }
            }
        }
        if (id.isValid() && size > 0 && withAll.getValue())
            list.insertFirst (lube::Value ("All (" + juce::String (list.size()) + " )"));
    }
    values.setValue (list);
}

//==============================================================================
ColumnValuesSelectionFilter::ColumnValuesSelectionFilter()
{
    hasAllEntry.setValue (false);
    clickedEntry.setValue (-1);
}

void ColumnValuesSelectionFilter::portChanged (pipes::ConnectionPortBase* port)
{
    if (port == &listSelection || port == &clickedEntry)
        userChanged = true;
    pipes::Filter::portChanged (port);
}

void ColumnValuesSelectionFilter::process()
{
    if (firstUpdate)
    {
        listSelection.getValue();
        clickedEntry.getValue();
        firstUpdate = false;
        userChanged = false;
    }
    if (userChanged)
    {
        userChanged = false;
        onUserSelection();
    }
    else
    {
        onEntriesChanged();
    }
    lastEntries = entries.getValue();
}

void ColumnValuesSelectionFilter::onUserSelection()
{
    auto s = listSelection.getValue();
    const bool all = hasAllEntry.getValue();
    if (all)
    {
        if (! s.isEmpty())
        {
            const int clicked = clickedEntry.getValue();
            if (clicked != 0 && s.contains (0))
                s.removeRange ({ 0, 1 });
            else if (clicked == 0)
            {
                s.clear();
                s.addRange ({ 0, 1 });
            }
        }
        if (s.isEmpty())
            s.addRange ({ 0, 1 });
    }
    publishValues (s);
}

void ColumnValuesSelectionFilter::onEntriesChanged()
{
    const auto current = entries.getValue();
    const bool all = hasAllEntry.getValue();
    juce::SparseSet<int> s;
    if (shownBefore && ! lastShown.isEmpty())
    {
        std::map<lube::Value, int> indexOf;
        for (int i = 0; i < current.size(); ++i)
            indexOf.emplace (current.get (i), i);
        for (int r = 0; r < lastShown.getNumRanges(); ++r)
        {
            const auto range = lastShown.getRange (r);
            for (int k = range.getStart(); k < range.getEnd(); ++k)
            {
                if (k == 0 && all)
                    continue;
                if (k >= lastEntries.size())
                    continue;
                auto it = indexOf.find (lastEntries.get (k));
                if (it != indexOf.end())
                    s.addRange ({ it->second, it->second + 1 });
            }
        }
    }
    if (all && s.isEmpty())
        s.addRange ({ 0, 1 });
    publishValues (s);
}

void ColumnValuesSelectionFilter::publishValues (const juce::SparseSet<int>& s)
{
    const auto list = entries.getValue();
    const int n = list.size();
    const int c = s.size();
    lube::Values chosen;
    bool everything = false;
    if (hasAllEntry.getValue())
        everything = s.contains (0) || c == n - 1;
    else
        everything = c == 0 || c == n;
    if (! everything)
        for (int r = 0; r < s.getNumRanges(); ++r)
        {
            const auto range = s.getRange (r);
            for (int k = range.getStart(); k < range.getEnd(); ++k)
                chosen.add (list.get (k));
        }
    allChosen.setValue (everything);
    chosenValues.setValue (chosen);
    shownSelection.setValue (s);
    lastShown = s;
    shownBefore = true;
}

//==============================================================================
RowsColumnFilter::RowsColumnFilter()
{
    enabled.setValue (false);
    allChosen.setValue (false);
    columnName.setValue (juce::String());
}

namespace
{
bool sameValues (const lube::Values& a, const lube::Values& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.get (i).compare (b.get (i)) != 0)
            return false;
    return true;
}
}

void RowsColumnFilter::process()
{
    auto source = rowsIn.getReference();
    if (source == nullptr || ! enabled.getValue() || allChosen.getValue() || source->getSize().get() == 0)
    {
        rowsOut.setReference (source);
        return;
    }
    const auto chosen = chosenValues.getValue();
    if (chosen.isEmpty())
    {
        rowsOut.setReference (source);
        return;
    }
    const auto id = lube::getPropertyId (columnName.getValue());
    const auto size = source->getSize().get();
    if (shared != nullptr && made.view != nullptr && made.source == source && made.size == size
        && made.generation == shared->getGeneration() && made.column == id && sameValues (made.chosen, chosen))
    {
        // The same choice over the same rows, which have not changed.
        rowsOut.setReference (made.view);
        return;
    }
    made = {};
    core::Ref<FilteredRows> filtered (new FilteredRows (source.get()));
    auto first = source->getRow (lube::Index (0));
    const auto& probe = first != nullptr ? first->getValue (id) : lube::Values().get (0);
    auto& hidden = filtered->getFilter();
    const ColumnValueGroups* sharedGroups = nullptr;
    RowPositions positions;
    if (probe.getType().isClassifiable (probe.getData()))
    {
        std::unique_ptr<lube::Classifier> classifier (probe.getType().getClassifier (probe.getData()));
        classifier->setClasses (chosen);
        for (int64_t i = 0; i < size; ++i)
            if (auto row = source->getRow (lube::Index (i)); row == nullptr || ! classifier->contains (row->getValue (id)))
                hidden.add (lube::Index (i));
    }
    else if (shared != nullptr && (sharedGroups = shared->get (id)) != nullptr && positions.find (source.get(), sharedGroups->getRows()))
    {
        filterByGroups (*sharedGroups, positions, chosen, hidden);
        made = { source, size, shared->getGeneration(), id, chosen, core::Ref<Rows> (filtered.get()) };
    }
    else if (const auto* groups = groupsFrom != nullptr ? groupsFrom->getGroups() : nullptr;
             groups != nullptr && groups->isFor (source.get(), id))
    {
        positions.find (source.get(), source.get());
        filterByGroups (*groups, positions, chosen, hidden);
    }
    else
    {
        std::vector<lube::Value> sortedChosen;
        for (int i = 0; i < chosen.size(); ++i)
            sortedChosen.push_back (chosen.get (i));
        std::sort (sortedChosen.begin(), sortedChosen.end());
        for (int64_t i = 0; i < size; ++i)
        {
            auto row = source->getRow (lube::Index (i));
            if (row == nullptr || ! std::binary_search (sortedChosen.begin(), sortedChosen.end(), row->getValue (id)))
                hidden.add (lube::Index (i));
        }
    }
    rowsOut.setReference (filtered.get());
}

void RowsColumnFilter::filterByGroups (const ColumnValueGroups& groups, const RowPositions& rows, const lube::Values& chosen,
                                       lube::IndexFilter& hidden)
{
    // The rows of the chosen values' groups pass, found from the rows'
    // groups: the rows are not read again.
    std::vector<bool> passes (groups.getNumGroups(), false);
    for (int i = 0; i < chosen.size(); ++i)
        if (const auto g = groups.find (chosen.get (i)); g != ColumnValueGroups::noGroup)
            passes[g] = true;
    const auto n = rows.size();
    const auto numRows = groups.getNumRows();
    lube::IndexSelection visible ((lube::Index (n)));
    int64_t runStart = -1;
    for (int64_t i = 0; i <= n; ++i)
    {
        const auto p = i < n ? rows[i] : -1;
        const auto g = p >= 0 && p < numRows ? groups.getGroupOfRow (p) : ColumnValueGroups::noGroup;
        const bool pass = g != ColumnValueGroups::noGroup && passes[g];
        if (pass && runStart < 0)
            runStart = i;
        else if (! pass && runStart >= 0)
        {
            visible.addRange (lube::Index (runStart), lube::Index (i - 1));
            runStart = -1;
        }
    }
    hidden.setSelection (visible);
}

//==============================================================================
ColumnNavigationPipeline::ColumnNavigationPipeline() : groupsCache (new ColumnGroupsCache (rowsInput))
{
    enabled.setValue (true);
    terminal.connect (&rowsInput, true);
}

ColumnNavigationPipeline::~ColumnNavigationPipeline()
{
    clearStages();
    groupsCache->detach();
}

void ColumnNavigationPipeline::clearStages()
{
    terminal.disconnect();
    for (auto& s : stages)
    {
        for (auto* f : std::initializer_list<pipes::Filter*> { s.extractor.get(), s.selection.get(), s.filter.get() })
            for (auto* in : f->getInputs())
                in->disconnect();
    }
    stages.clear();
}

void ColumnNavigationPipeline::setInput (const core::Ref<lube::ColumnsView>& view)
{
    clearStages();
    std::vector<lube::Id> columns;
    if (view != nullptr)
    {
        ColumnsViewRef ref (view);
        for (int i = 0; i < view->getNumColumns(); ++i)
        {
            const auto id = view->getColumnId (i);
            if (! ref.isColumnVisible (id))
                continue;
            const auto name = lube::getPropertyName (id);
            Stage s { new ColumnValuesExtractor(), new ColumnValuesSelectionFilter(), new RowsColumnFilter() };
            s.extractor->active.connect (&enabled, true);
            s.extractor->withAll.setValue (false);
            s.extractor->skipEmpty.setValue (true);
            s.extractor->column.setValue (name);
            s.selection->hasAllEntry.setValue (false);
            s.selection->entries.connect (&s.extractor->values, true);
            s.filter->enabled.connect (&enabled, true);
            s.filter->allChosen.connect (&s.selection->allChosen, true);
            s.filter->chosenValues.connect (&s.selection->chosenValues, true);
            s.filter->columnName.setValue (name);
            s.filter->setExtractor (s.extractor.get());
            s.extractor->setGroupsCache (groupsCache.get());
            s.filter->setGroupsCache (groupsCache.get());
            columns.push_back (id);
            stages.push_back (std::move (s));
        }
    }
    // The browsed columns are read once for the rows that enter.
    groupsCache->setColumns (columns);
    rewire();
}

void ColumnNavigationPipeline::rewire()
{
    pipes::ConnectionPortBase* source = &rowsInput;
    for (auto& s : stages)
    {
        s.extractor->rows.connect (source, true);
        s.filter->rowsIn.connect (source, true);
        source = &s.filter->rowsOut;
    }
    terminal.connect (source, true);
}

int ColumnNavigationPipeline::moveStage (int from, int to)
{
    const int n = (int) stages.size();
    if (from < 0 || from >= n)
        return from;
    to = juce::jlimit (0, n - 1, to);
    if (from == to)
        return to;
    auto moved = std::move (stages[(size_t) from]);
    stages.erase (stages.begin() + from);
    stages.insert (stages.begin() + to, std::move (moved));
    rewire();
    return to;
}

bool ColumnNavigationPipeline::hasStage (const juce::String& columnName)
{
    for (auto& s : stages)
        if (s.extractor->column.getValue() == columnName)
        {
            groupsCache->drop (lube::getPropertyId (columnName));
            s.extractor->invalidate();
            return true;
        }
    return false;
}

juce::String ColumnNavigationPipeline::getColumnName (int index)
{
    return index >= 0 && index < (int) stages.size() ? stages[(size_t) index].extractor->column.getValue() : juce::String();
}
}
