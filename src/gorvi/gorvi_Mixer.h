#pragma once

// The mixer interface of the browser side; it lives with the mixer panel in
// the druvo library.

#include <druvo/deck/druvo_GorviMixer.h>
