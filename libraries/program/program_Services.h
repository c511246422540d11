#pragma once

// The service accessors live in the services library.
#include <services/services_Services.h>
