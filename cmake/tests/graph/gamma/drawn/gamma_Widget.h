#pragma once

// A folder that draws, on the lowest floor beside low/.
#include <juce_gui_basics/juce_gui_basics.h>
