#pragma once

// Wraps one effect plug-in (xfx::DspPlugin) for the rest of the system: makes
// its instances (one per sample rate met), presents its parameters as a list
// that a subclass may rename, retype and thin out, writes display texts, and
// forwards processing of interleaved blocks to the current instance.
//
// Not thread-safe: the audio layer calls process() and setSampleRate(), the
// effect layer sets parameters and asks for texts, and the callers serialise.

#include <xfx/xfx_DspPlugin.h>

#include <memory>
#include <string>
#include <vector>

namespace xfx
{
/** The configuration an instance is made for. */
struct DspConfig
{
    int sampleRate = 44100;
    int channels = 2;
    float tempo = 120.0f;
};

/** One plug-in parameter as the wrapper presents it. */
struct DspParameter
{
    /** Wrapper kinds; timeMs is set by subclasses for times in milliseconds. */
    enum Kind { unknown = -1, kind0 = 0, timeMs = 6 };

    std::string name;
    int kind = unknown;
    int flags = 0;
    float defaultValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float* value = nullptr; // the element of the first instance's values
};

class DspHost;

class Dsp
{
public:
    struct Info
    {
        int version = 0;
        std::string name;
    };

    /** Creates the first instance for the configuration and activates it with
        the default values. Throws std::bad_alloc when the plug-in cannot make
        it. */
    Dsp (const DspPluginInfo& plugin, const DspConfig& config);
    virtual ~Dsp();

    /** Writes the display text of a visible parameter for the value into a
        buffer of at least dspParameterTextSize characters. The base asks the
        plug-in. */
    virtual void getParameterText (int index, float value, char* text);

    /** activate(current instance, 1 / 0, its own values). */
    virtual void resume();
    virtual void suspend();

    /** Processes frames x channels interleaved floats in place; returns the plug-in's result. */
    int process (float* interleaved, int frames, int flags = 0);

    Info info() const;
    int parameterCount() const;

    /** The record of a visible parameter. */
    const DspParameter& parameter (int index) const;

    void setParameter (int index, float value);
    float getParameter (int index) const;

    /** Overwrites the wrapper kind of an internal parameter. */
    void setParameterKind (int internalIndex, int kind);

    /** The plug-in's own display text for a visible parameter. */
    void pluginParameterText (int index, float value, char* text);

    /** Removes a visible parameter from the list. */
    void hideParameter (int index);

    /** Switches to the instance for the rate, creating it when needed; the
        instance then plays with the current parameter values. False (and no
        change) when the plug-in cannot make the instance. */
    bool setSampleRate (int rate);

    void setName (const std::string& name);
    void setParameterName (int internalIndex, const std::string& name);

    /** The internal index of a visible parameter, or -1. */
    int internalIndex (int visibleIndex) const;

    /** The visible index of an internal parameter, or -1 when hidden. */
    int visibleIndex (int internalIndex) const;

    int getSampleRate() const;
    int instanceCount() const;
    const DspPlugin* currentInstance() const;

protected:
    DspParameter& internalParameter (int internalIndex);

private:
    std::unique_ptr<DspHost> host;

    Dsp (const Dsp&) = delete;
    Dsp& operator= (const Dsp&) = delete;
};
}
