#pragma once

#include <cstdint>
#include <utility>

namespace lube
{
/** The tagged data cell of a value. The cell never frees anything by itself:
    releasing a pointer payload is its type's job. */
struct ValueData
{
    enum Tag : int32_t
    {
        emptyTag = 0,
        pointerTag = 1,
        boolTag = 2,
        uint8Tag = 3,
        uint16Tag = 4,
        uint32Tag = 5,
        uint64Tag = 6,
        int8Tag = 7,
        int16Tag = 8,
        int32Tag = 9,
        int64Tag = 10,
        floatTag = 11,
        doubleTag = 12
    };

    union Payload
    {
        void* pointer;
        bool b;
        uint8_t u8;
        uint16_t u16;
        uint32_t u32;
        uint64_t u64;
        int8_t i8;
        int16_t i16;
        int32_t i32;
        int64_t i64;
        float f;
        double d;
    };

    int32_t tag = emptyTag;
    Payload payload { nullptr };

    void clear() noexcept { tag = emptyTag; payload.u64 = 0; }

    void setPointer (void* p) noexcept { payload.u64 = 0; payload.pointer = p; tag = pointerTag; }
    void setBool (bool v) noexcept { payload.u64 = 0; payload.b = v; tag = boolTag; }
    void setUint8 (uint8_t v) noexcept { payload.u64 = 0; payload.u8 = v; tag = uint8Tag; }
    void setUint16 (uint16_t v) noexcept { payload.u64 = 0; payload.u16 = v; tag = uint16Tag; }
    void setUint32 (uint32_t v) noexcept { payload.u64 = 0; payload.u32 = v; tag = uint32Tag; }
    void setUint64 (uint64_t v) noexcept { payload.u64 = v; tag = uint64Tag; }
    void setInt8 (int8_t v) noexcept { payload.u64 = 0; payload.i8 = v; tag = int8Tag; }
    void setInt16 (int16_t v) noexcept { payload.u64 = 0; payload.i16 = v; tag = int16Tag; }
    void setInt32 (int32_t v) noexcept { payload.u64 = 0; payload.i32 = v; tag = int32Tag; }
    void setInt64 (int64_t v) noexcept { payload.i64 = v; tag = int64Tag; }
    void setFloat (float v) noexcept { payload.u64 = 0; payload.f = v; tag = floatTag; }
    void setDouble (double v) noexcept { payload.d = v; tag = doubleTag; }

    bool isEmpty() const noexcept { return tag == emptyTag; }
    bool isPointer() const noexcept { return tag == pointerTag; }
    bool isBool() const noexcept { return tag == boolTag; }
    bool isUint8() const noexcept { return tag == uint8Tag; }
    bool isUint16() const noexcept { return tag == uint16Tag; }
    bool isUint32() const noexcept { return tag == uint32Tag; }
    bool isUint64() const noexcept { return tag == uint64Tag; }
    bool isInt8() const noexcept { return tag == int8Tag; }
    bool isInt16() const noexcept { return tag == int16Tag; }
    bool isInt32() const noexcept { return tag == int32Tag; }
    bool isInt64() const noexcept { return tag == int64Tag; }
    bool isFloat() const noexcept { return tag == floatTag; }
    bool isDouble() const noexcept { return tag == doubleTag; }

    void* getPointer() const noexcept { return payload.pointer; }
    bool getBool() const noexcept { return payload.b; }
    uint8_t getUint8() const noexcept { return payload.u8; }
    uint16_t getUint16() const noexcept { return payload.u16; }
    uint32_t getUint32() const noexcept { return payload.u32; }
    uint64_t getUint64() const noexcept { return payload.u64; }
    int8_t getInt8() const noexcept { return payload.i8; }
    int16_t getInt16() const noexcept { return payload.i16; }
    int32_t getInt32() const noexcept { return payload.i32; }
    int64_t getInt64() const noexcept { return payload.i64; }
    float getFloat() const noexcept { return payload.f; }
    double getDouble() const noexcept { return payload.d; }

    /** Null for an empty cell, the stored pointer for a pointer payload and
        the address of the payload itself for every inline payload. */
    const void* getPointerView() const noexcept
    {
        if (tag == emptyTag)
            return nullptr;
        if (tag == pointerTag)
            return payload.pointer;
        return &payload;
    }

    /** Exchanges tag and payload with the other cell. */
    void exchange (ValueData& other) noexcept
    {
        std::swap (tag, other.tag);
        std::swap (payload, other.payload);
    }

    /** Reads and writes a scalar of the given C++ type with its tag. */
    template <class S> S getScalar() const noexcept;
    template <class S> void setScalar (S v) noexcept;
    template <class S> static constexpr int32_t tagOf() noexcept;
};

#define LUBE_VALUE_DATA_SCALAR(S, Name, TagValue)                                        \
    template <> inline S ValueData::getScalar<S>() const noexcept { return get##Name(); } \
    template <> inline void ValueData::setScalar<S> (S v) noexcept { set##Name (v); }    \
    template <> constexpr int32_t ValueData::tagOf<S>() noexcept { return TagValue; }

LUBE_VALUE_DATA_SCALAR (bool, Bool, boolTag)
LUBE_VALUE_DATA_SCALAR (uint8_t, Uint8, uint8Tag)
LUBE_VALUE_DATA_SCALAR (uint16_t, Uint16, uint16Tag)
LUBE_VALUE_DATA_SCALAR (uint32_t, Uint32, uint32Tag)
LUBE_VALUE_DATA_SCALAR (uint64_t, Uint64, uint64Tag)
LUBE_VALUE_DATA_SCALAR (int8_t, Int8, int8Tag)
LUBE_VALUE_DATA_SCALAR (int16_t, Int16, int16Tag)
LUBE_VALUE_DATA_SCALAR (int32_t, Int32, int32Tag)
LUBE_VALUE_DATA_SCALAR (int64_t, Int64, int64Tag)
LUBE_VALUE_DATA_SCALAR (float, Float, floatTag)
LUBE_VALUE_DATA_SCALAR (double, Double, doubleTag)

#undef LUBE_VALUE_DATA_SCALAR
}
