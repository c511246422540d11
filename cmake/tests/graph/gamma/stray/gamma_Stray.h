#pragma once

// A folder that no floor names.
