#pragma once

// Settings groups with a preference page of their own. Display, video and
// remote control only provide their page; the keyboard and MIDI groups may
// also store state of their own (the bases store nothing).

#include <juce_core/juce_core.h>

namespace juce { class Component; }

#include <cstdint>
#include <memory>

namespace settings
{
class SettingsGroup
{
public:
    virtual ~SettingsGroup() = default;

    /** A new page component, owned by the caller. */
    virtual std::unique_ptr<juce::Component> createEditor() = 0;
};

class KeyboardSettings
{
public:
    virtual ~KeyboardSettings() = default;
    virtual void saveTo (juce::PropertySet&) {}
    virtual void loadFrom (juce::PropertySet&) {}
    /** A new page component owned by the caller, or null. */
    virtual std::unique_ptr<juce::Component> createEditor() { return nullptr; }
    /** False while the group has no page to show (its button shows disabled). */
    virtual bool hasEditor() const { return true; }
};

class MidiSettings
{
public:
    virtual ~MidiSettings() = default;
    virtual void saveTo (juce::PropertySet&) {}
    virtual void loadFrom (juce::PropertySet&) {}
    /** A new page component owned by the caller, or null; mode is the manager's MIDI page mode. */
    virtual std::unique_ptr<juce::Component> createEditor (int32_t /*mode*/) { return nullptr; }
};
} // namespace settings
