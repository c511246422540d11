#pragma once

// lube::StringTextSource lives with the other text sources.

#include <lube/lube_TextSource.h>
