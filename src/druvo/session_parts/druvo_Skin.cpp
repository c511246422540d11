#include <druvo/session_parts/druvo_Skin.h>

namespace druvo
{
ButtonWithWarningState::ButtonWithWarningState (const juce::String& name) : DruvoButton (name, 5)
{
    setClickingTogglesState (true);
}

void ButtonWithWarningState::nextState (bool notify) { setState (getState() == 0 ? 1 : 0, notify); }
} // namespace druvo
