#pragma once

#include <alpha/alpha_Thing.h>
