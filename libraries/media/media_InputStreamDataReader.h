#pragma once

// The data reader through which the decoder reads a file: the framework's
// input stream, read and repositioned with the decoder's status codes.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace media
{
/** Status codes of the data reader and the decoder side. */
enum Status : int32_t
{
    ok = 0,
    failed = -999,
    notEnoughData = -996,
    nullPointer = -995,
    endOfStream = -895
};

/** The base parameters of a data reader: they name no stream. */
class DataReaderParams
{
public:
    virtual ~DataReaderParams() = default;
    /** "DataReaderParams". */
    virtual bool isTypeOf (const juce::String& typeName) const { return typeName == "DataReaderParams"; }
};

/** A data reader's parameters over an input stream. */
class InputStreamReaderParams : public DataReaderParams
{
public:
    InputStreamReaderParams (juce::InputStream* in, bool owns) : stream (in), ownsStream (owns) {}
    /** "InputStreamReaderParams" and "DataReaderParams". */
    bool isTypeOf (const juce::String& typeName) const override
    {
        return typeName == "InputStreamReaderParams" || DataReaderParams::isTypeOf (typeName);
    }

    juce::InputStream* stream = nullptr;
    bool ownsStream = false;
};

/** Reads one input stream. Positions and sizes are in bytes. One thread at a time. */
class InputStreamDataReader
{
public:
    InputStreamDataReader() = default;
    ~InputStreamDataReader();

    /** "InputStreamDataReader" and "DataReader". */
    bool isTypeOf (const juce::String& typeName) const { return typeName == "InputStreamDataReader" || typeName == "DataReader"; }

    /** Takes the stream of InputStreamReaderParams; nullPointer without
        parameters or without a stream. */
    int32_t init (const DataReaderParams* params);
    /** Deletes the stream when owned and forgets it. */
    int32_t close();
    /** Back to the stream's start; nullPointer without a stream. */
    int32_t reset();
    /** Reads up to size bytes and sets size to the count read: endOfStream only
        when fewer were read and the read began at or past the end. */
    int32_t getData (void* destination, int32_t& size);
    /** Moves the position by that many bytes; failed when the stream refuses. */
    int32_t movePosition (int64_t bytes);
    /** Reads size bytes that far past the position and comes back; size is set
        to the count read; failed when a repositioning fails. */
    int32_t cacheData (void* destination, int32_t& size, int64_t howFar);
    /** Goes to that byte, through movePosition. */
    int32_t setPositionInBytes (int64_t position);
    /** Goes to that fraction of the stream's length. */
    int32_t setPosition (double fraction);
    int64_t getPosition() const;
    /** The stream's length in bytes; 0 without a stream. */
    int64_t getSize() const;

private:
    juce::InputStream* stream = nullptr;
    bool ownsStream = false;

    JUCE_DECLARE_NON_COPYABLE (InputStreamDataReader)
};
} // namespace media
