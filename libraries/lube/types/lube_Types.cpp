#include <lube/types/lube_Types.h>

#include <lube/types/lube_BoolType.h>
#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_FileType.h>
#include <lube/types/lube_FloatType.h>
#include <lube/types/lube_IdType.h>
#include <lube/types/lube_IndexType.h>
#include <lube/types/lube_InputStreamType.h>
#include <lube/types/lube_Int16Type.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_Int8Type.h>
#include <lube/types/lube_PrettyBoolType.h>
#include <lube/types/lube_RelativeTimeMsecType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_AtomicStringType.h>
#include <lube/types/lube_CaseInsensitiveStringType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_TextType.h>
#include <lube/types/lube_WhitespaceInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_TimeSecsType.h>
#include <lube/types/lube_TimeType.h>
#include <lube/types/lube_Uint16Type.h>
#include <lube/types/lube_Uint32Type.h>
#include <lube/types/lube_Uint64Type.h>
#include <lube/types/lube_Uint8Type.h>
#include <lube/types/lube_UndefinedType.h>

#include <core/core_Singleton.h>

#include <map>

namespace lube
{
struct Types::Internals
{
    std::vector<const Type*> types;
    std::map<const Type*, juce::String> typeNames;
    std::map<juce::String, const Type*> typesByName;
    std::map<const Type*, Id> typeIds;
    std::map<Id, const Type*> typesById;
};

namespace
{
core::Singleton<Types>& theRegistry()
{
    static core::Singleton<Types> holder (core::Singleton<Types>::AfterDeletion::refuse);
    return holder;
}
}

Types* Types::getInstance()
{
    return theRegistry().get ([] { return new Types(); });
}

void Types::deleteInstance()
{
    theRegistry().deleteInstance();
}

Types::Types() : internals (std::make_unique<Internals>())
{
    addBuiltIns();
}

Types::~Types() = default;

void Types::addBuiltIns()
{
    add (&UndefinedType::instance(), "void", 0);
    add (&BoolType::instance(), "bool", 1);
    add (&Uint8Type::instance(), "uint8", 2);
    add (&Uint16Type::instance(), "uint16", 3);
    add (&Uint32Type::instance(), "uint32", 4);
    add (&Uint64Type::instance(), "uint64", 5);
    add (&Int8Type::instance(), "int8", 6);
    add (&Int16Type::instance(), "int16", 7);
    add (&Int32Type::instance(), "int32", 8);
    add (&Int64Type::instance(), "int64", 9);
    add (&FloatType::instance(), "float", 10);
    add (&DoubleType::instance(), "double", 11);
    add (&IndexType::instance(), "Index", 12);
    add (&IdType::instance(), "Id", 13);
    add (&StringType::instance(), "String", 14);
    add (&FileType::instance(), "File", 15);
    add (&InputStreamType::instance(), "InputStream", 16);
    add (&RelativeTimeType::instance(), "RelativeTime", 17);
    add (&RelativeTimeMsecType::instance(), "RelativeTimeMsec", 18);
    add (&DateType::instance(), "Date", 19);
    add (&TimeType::instance(), "Time", 20);
    add (&TimeSecsType::instance(), "TimeSecs", 21);
    add (&SampleRateType::instance(), "SampleRate", 22);
    add (&BytesType::instance(), "Bytes", 23);
    add (&PrettyBoolType::instance(), "PrettyBool", 24);
    add (&CaseInsensitiveStringType::instance(), "CaseInsensitiveString", 25);
    add (&LimitedInsensitiveStringType::instance(), "LimitedInsensitiveString", 26);
    add (&WhitespaceInsensitiveStringType::instance(), "WhiteSpaceInsensitiveString", 27);
    add (&AtomicStringType::instance(), "AtomicString", 28);
    add (&TextType::instance(), "Text", 29);
    add (&LimitedTextType::instance(), "LimitedText", 30);
}

void Types::add (const Type* type, const juce::String& name, const Id& id)
{
    internals->types.push_back (type);
    internals->typeNames[type] = name;
    internals->typesByName[name] = type;
    internals->typeIds[type] = id;
    internals->typesById[id] = type;
}

const std::vector<const Type*>& Types::getTypes() const noexcept
{
    return internals->types;
}

const Type* Types::getType (const juce::String& name) const
{
    auto it = internals->typesByName.find (name);
    return it != internals->typesByName.end() ? it->second : nullptr;
}

const Type* Types::getType (const Id& id) const
{
    auto it = internals->typesById.find (id);
    return it != internals->typesById.end() ? it->second : nullptr;
}

juce::String Types::getName (const Type* type) const
{
    auto it = internals->typeNames.find (type);
    return it != internals->typeNames.end() ? it->second : juce::String();
}

Id Types::getId (const Type* type) const
{
    auto it = internals->typeIds.find (type);
    return it != internals->typeIds.end() ? it->second : Id();
}
}
