#pragma once

// The plug-in contract of the in-house effect DSPs: a static descriptor record
// with fields and entry points, copied by `create` into each instance. The
// system calls only create, activate, process, setParameter,
// getParameterDisplay and destroy; the optional entries are null when a
// plug-in lacks them. Every entry returns at once (0 where it returns a number)
// for a null instance or an instance without state.
//
// No locks, no atomics: one instance is used by one thread at a time, and
// process() allocates nothing.

#include <cstdint>

namespace xfx
{
struct DspPlugin;

/** Description of one parameter, in parameter-number order. */
struct DspPluginParam
{
    int kind;            // 1, 2, 3, 4, 5 or 7
    int flags;           // bit 0: a frequency parameter
    const char* name;
    float defaultValue;
    float minimum;
    float maximum;
};

/** The static information record of a plug-in. */
struct DspPluginInfo
{
    int version;
    const char* name;
    const char* vendor;
    const DspPlugin* (*getDescriptor)();
};

/** Display texts are written into buffers of at least this many characters. */
constexpr int dspParameterTextSize = 50;

/** The plug-in record: the descriptor, and (copied) each instance. */
struct DspPlugin
{
    int reserved0 = 0;
    int reserved1 = 0;
    int format = 2;
    int flags = 0;
    int channels = 1;             // instance: 1 or 2 interleaved channels
    unsigned int sampleRate = 0;  // instance
    float tempo = 0.0f;           // instance: beats per minute
    int active = 0;               // instance: 1 between activate (on) and activate (off)
    int reserved2 = 0;
    int parameterCount = 0;
    const DspPluginParam* parameters = nullptr;
    float* values = nullptr;      // instance: one value per parameter
    void* state = nullptr;        // instance: the plug-in's private state

    /** Shows the plug-in's about box; the in-house plug-ins do nothing here. */
    void (*about) (void* windowHandle) = nullptr;
    DspPlugin* (*create) (unsigned int sampleRate, int channels, float tempo) = nullptr;
    void (*activate) (DspPlugin* instance, int on, const float* values) = nullptr;
    int (*process) (DspPlugin* instance, float* interleaved, int frames, int unused) = nullptr;
    void (*processFrame) (DspPlugin* instance, float* frame) = nullptr;
    void (*destroy) (DspPlugin* instance) = nullptr;
    void (*setParameter) (DspPlugin* instance, int index, float value) = nullptr;
    void (*getParameterDisplay) (DspPlugin* instance, int index, float value, char* text) = nullptr;
    int (*setTempo) (DspPlugin* instance, float tempo) = nullptr;
    int (*setFreqRezSpread) (DspPlugin* instance, float frequency, float resonance, float spread) = nullptr;
    int (*setBeats) (DspPlugin* instance, float beats) = nullptr;
    float (*getBeats) (DspPlugin* instance) = nullptr;
};
}
