#pragma once

// A folder on the top floor: it may include every lower folder and draw.
#include <gamma/low/gamma_Base.h>
#include <gamma/drawn/gamma_Widget.h>
#include <juce_gui_basics/juce_gui_basics.h>
