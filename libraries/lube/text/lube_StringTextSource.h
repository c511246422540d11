#pragma once

// lube::StringTextSource lives with the other text sources.

#include <lube/text/lube_TextSource.h>
