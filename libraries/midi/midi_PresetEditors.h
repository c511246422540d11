#pragma once

// The option editors the preset tables name, as makers for their rows.

#include "midi_MidiMappingPreset.h"

#include <mapped/mapped_OptionEditors.h>

namespace midi::editors
{
using Maker = ButtonPreset::EditorMaker;

template <class Editor, class... Args>
Maker make (Args... args)
{
    return [=] { return std::unique_ptr<mapping::MappingOptionEditor> (new Editor (args...)); };
}

inline Maker invert() { return make<mapping::InvertOptionEditor>(); }
inline Maker onTheEdge() { return make<mapping::OnTheEdgeOptionEditor>(); }
inline Maker takeOver() { return make<mapping::TakeOverOptionEditor>(); }
inline Maker autoRepeat() { return make<mapping::AutoRepeatOptionEditor>(); }
inline Maker normalValue() { return make<mapping::NormalValueOptionEditor>(); }
inline Maker range (const char* title) { return make<mapping::RangeOptionEditor> (juce::String (title)); }
inline Maker logic (const char* title, const char* key) { return make<mapping::LogicOptionEditor> (juce::String (title), juce::String (key)); }
inline Maker integer (const char* title, const char* key, int minimum, int maximum)
{
    return make<mapping::IntegerValueOptionEditor> (juce::String (title), juce::String (key), minimum, maximum);
}
inline Maker value (const char* title, const char* key, double minimum, double maximum, double step, double scale = 1.0)
{
    return make<mapping::ValueOptionEditor> (juce::String (title), juce::String (key), minimum, maximum, step, scale);
}
inline Maker value2 (const char* title, const char* key, double minimum, double maximum, double step)
{
    return make<mapping::Value2OptionEditor> (juce::String (title), juce::String (key), minimum, maximum, step, 0);
}
inline Maker hexa2 (const char* title, const char* key, int minimum, int maximum)
{
    return make<mapping::HexaValue2OptionEditor> (juce::String (title), juce::String (key), minimum, maximum, 0, true);
}
}
