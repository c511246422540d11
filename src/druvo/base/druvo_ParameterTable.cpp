#include <druvo/base/druvo_ParameterTable.h>

namespace druvo
{
int ParameterTable::add (const juce::String& name, float defaultValue)
{
    Entry entry;
    entry.defaultValue = defaultValue;
    entry.value = defaultValue;
    entry.name = name;
    entries.push_back (std::move (entry));
    return size() - 1;
}

int ParameterTable::indexOf (const juce::String& name) const noexcept
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return static_cast<int> (i);
    return size();
}
} // namespace druvo
