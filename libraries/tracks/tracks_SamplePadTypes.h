#pragma once

// The value types of a sample's pad settings in a sample bank: warp mode,
// pad index, rolling frequency and playback mode. 32-bit integers with their
// own display texts; a value outside a table shows empty. Read and written
// as value.get<T>() and value.set<T> (n).

#include <lube/types/lube_Int32Type.h>

namespace tracks
{
/** 0 "Speed", 1 "Master Tempo", 2 "None (disabled)", translated. */
class WarpModeType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (WarpModeType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;
    static constexpr int speed = 0, masterTempo = 1, disabled = 2;
    juce::String prettyPrint (const Data& data) const override;

protected:
    WarpModeType() = default;
};

/** 0 no pad, 1 to 8 the pad; the samples without a pad sort after the
    pads. */
class SamplePadIndexType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (SamplePadIndexType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;
    static constexpr int numPads = 8;
    bool canCompare (const Data&, const Data&) const override { return true; }
    int32_t compare (const Data& a, const Data& b) const override;
    juce::String prettyPrint (const Data& data) const override;

protected:
    SamplePadIndexType() = default;
};

/** 0 "1/32", 1 "1/16" ... 10 "32", 11 "Full". */
class RollingFrequencyType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (RollingFrequencyType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;
    static constexpr int full = 11;
    juce::String prettyPrint (const Data& data) const override;

protected:
    RollingFrequencyType() = default;
};

/** 0 "Loop", 1 "1-Shot", 2 "Hold". */
class PlaybackModeType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (PlaybackModeType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;
    static constexpr int loop = 0, oneShot = 1, hold = 2;
    juce::String prettyPrint (const Data& data) const override;

protected:
    PlaybackModeType() = default;
};

/** Registers the four as "SamplePadIndex" 3013, "WarpMode" 3014,
    "RollingFrequency" 3015 and "PlaybackMode" 3016. */
void registerSamplePadTypes();
} // namespace tracks
