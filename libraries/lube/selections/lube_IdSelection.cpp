#include <lube/selections/lube_IdSelection.h>

#include <lube/text/lube_TokenReaders.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_ValueScanner.h>

#include <boost/unordered_set.hpp>

namespace lube
{
struct IdSelection::IdSet
{
    IdSet() = default;
    IdSet (const IdSet& other) : set (other.set) {}

    boost::unordered_set<uint64_t> set;

    // The ids in iteration order, made on the first getId after a change so
    // that walking a selection by position is linear.
    mutable std::vector<uint64_t> order;
    mutable bool orderValid = false;

    void changed() noexcept
    {
        orderValid = false;
    }

    const std::vector<uint64_t>& getOrder() const
    {
        if (! orderValid)
        {
            order.assign (set.begin(), set.end());
            orderValid = true;
        }
        return order;
    }
};

IdSelection::IdSelection() : ids (std::make_unique<IdSet>())
{
}

IdSelection::IdSelection (const IdSelection& other)
    : Object (other), Serializable (other), ids (std::make_unique<IdSet> (*other.ids))
{
}

IdSelection::IdSelection (const std::vector<Id>& list) : ids (std::make_unique<IdSet>())
{
    ids->set.reserve (list.size());
    for (const auto& id : list)
        ids->set.insert (id.get());
}

IdSelection::~IdSelection() = default;

IdSelection& IdSelection::operator= (const IdSelection& other)
{
    if (&other != this)
    {
        ids->set = other.ids->set;
        ids->changed();
    }
    return *this;
}

bool IdSelection::contains (Id id) const
{
    return ids->set.find (id.get()) != ids->set.end();
}

bool IdSelection::isEmpty() const
{
    return ids->set.empty();
}

int IdSelection::getNumIds() const
{
    return (int) ids->set.size();
}

Id IdSelection::getId (int n) const
{
    jassert (n >= 0 && n < getNumIds());
    if (n < 0 || n >= getNumIds())
        return Id();

    return Id (ids->getOrder()[(size_t) n]);
}

std::vector<Id> IdSelection::getIds() const
{
    std::vector<Id> result;
    result.reserve (ids->set.size());
    for (auto id : ids->set)
        result.emplace_back (id);
    return result;
}

void IdSelection::add (Id id)
{
    if (ids->set.insert (id.get()).second)
        ids->changed();
}

void IdSelection::addAll (const IdSelection& other)
{
    if (&other != this)
    {
        ids->set.insert (other.ids->set.begin(), other.ids->set.end());
        ids->changed();
    }
}

void IdSelection::clear()
{
    ids->set.clear();
    ids->changed();
}

juce::String IdSelection::serialize() const
{
    // A stream grows its buffer geometrically; appending to a string would
    // copy the whole text for every id.
    juce::MemoryOutputStream text;
    text << "@{ ";
    bool first = true;
    for (auto id : ids->set)
    {
        if (! first)
            text << ", ";
        text << "@" << juce::String ((juce::uint64) id);
        first = false;
    }
    text << " }";
    return text.toString();
}

bool IdSelection::parse (TokenStream& stream)
{
    if (! stream.accept (tokenkinds::atOpenBrace))
        return false;

    clear();

    using tokenreaders::IdRead;

    std::vector<uint64_t> list;
    uint64_t id = 0;
    const auto first = tokenreaders::readId (stream, id);
    if (first == IdRead::refused)
        return false;

    // A first id that is missing makes an empty list.
    if (first == IdRead::ok)
    {
        list.push_back (id);
        while (stream.accept (tokenkinds::comma))
        {
            if (tokenreaders::readId (stream, id) != IdRead::ok)
                return false;
            list.push_back (id);
        }
    }

    ids->set.insert (list.begin(), list.end());
    ids->changed();
    return stream.accept (tokenkinds::closeBrace);
}

bool IdSelection::parseText (const juce::String& text)
{
    StringTextSource source (text, 0, -1);
    TokenStream stream (&source, &ValueScanner::getInstance());
    return parse (stream);
}
}
