#pragma once

// How an effect describes its parameters to its time options: which are
// times, their ranges in milliseconds, and how a time drives one.

#include <string>
#include <vector>

namespace fx
{
class ParametersWrapper
{
public:
    struct Parameter
    {
        std::string name;
        int isTime = 0;
        double defaultValue = 0.0;
    };

    virtual ~ParametersWrapper() = default;

    virtual bool hasTimeParameters() const = 0;
    virtual bool wantsPolling() const = 0;
    virtual int getNumParameters() const = 0;

    /** Fills the list with one entry per parameter, in parameter order. */
    virtual void listParameters (std::vector<Parameter>& list) const = 0;

    /** True, with the range, when the parameter can be driven by a time. */
    virtual bool getTimeRange (int index, double& minMs, double& maxMs) const = 0;

    /** Drives the parameter by a time in milliseconds, or by a normalised
        value when normalised is true. May run on the audio thread. */
    virtual void setFromTime (int index, double value, bool normalised) = 0;
};

class EmptyParametersWrapper : public ParametersWrapper
{
public:
    bool hasTimeParameters() const override { return false; }
    bool wantsPolling() const override { return false; }
    int getNumParameters() const override { return 0; }
    void listParameters (std::vector<Parameter>&) const override {}
    bool getTimeRange (int, double&, double&) const override { return false; }
    void setFromTime (int, double, bool) override {}
};
}
