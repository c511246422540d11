#pragma once

// Every header of the core library.

#include <core/core_Clonable.h>
#include <core/core_CriticalSection.h>
#include <core/core_Event.h>
#include <core/core_Interlocked.h>
#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>
