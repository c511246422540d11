#pragma once

// Every header of the core library.

#include <core/core_Cache.h>
#include <core/core_Clonable.h>
#include <core/core_CriticalSection.h>
#include <core/core_Dictionary.h>
#include <core/core_Editor.h>
#include <core/core_Event.h>
#include <core/core_Factory.h>
#include <core/core_Flags.h>
#include <core/core_IndexMapping.h>
#include <core/core_IndexedMap.h>
#include <core/core_Interlocked.h>
#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>
#include <core/core_Registry.h>
#include <core/core_Singleton.h>
#include <core/core_SortedArray.h>
#include <core/core_Source.h>
#include <core/core_TimeRange.h>
