#pragma once

#include <beta/beta_Thing.h>
