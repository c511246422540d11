#pragma once

// A root file: it stands above every floor and may include any folder.
#include <gamma/high/gamma_Top.h>
