#pragma once

// A folder split out of high/ and declared on the lowest floor, while it still
// includes the folder it came from, which stands above it.
#include <gamma/high/gamma_Top.h>
