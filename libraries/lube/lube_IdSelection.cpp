#include <lube/lube_IdSelection.h>

#include <lube/lube_TokenReaders.h>
#include <lube/lube_TokenStream.h>
#include <lube/lube_TextSource.h>
#include <lube/lube_ValueScanner.h>

#include <boost/unordered_set.hpp>

namespace lube
{
struct IdSelection::IdSet
{
    boost::unordered_set<uint64_t> set;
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
        ids->set = other.ids->set;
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

    auto it = ids->set.begin();
    std::advance (it, n);
    return Id (*it);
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
    ids->set.insert (id.get());
}

void IdSelection::addAll (const IdSelection& other)
{
    if (&other != this)
        ids->set.insert (other.ids->set.begin(), other.ids->set.end());
}

void IdSelection::clear()
{
    ids->set.clear();
}

juce::String IdSelection::serialize() const
{
    juce::String text ("@{ ");
    bool first = true;
    for (auto id : ids->set)
    {
        if (! first)
            text << ", ";
        text << "@" << juce::String ((juce::uint64) id);
        first = false;
    }
    text << " }";
    return text;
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
    return stream.accept (tokenkinds::closeBrace);
}

bool IdSelection::parseText (const juce::String& text)
{
    StringTextSource source (text, 0, -1);
    TokenStream stream (&source, &ValueScanner::getInstance());
    return parse (stream);
}
}
