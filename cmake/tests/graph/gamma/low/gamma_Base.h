#pragma once

// A GUI-free folder on the lowest floor that reaches up and draws.
#include <gamma/low/gamma_Other.h>
#include <gamma/high/gamma_Top.h>
#include <gamma/drawn/gamma_Widget.h>
#include <gamma/gamma_Root.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <maquillage/maquillage_Thing.h>
