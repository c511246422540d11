#pragma once

// The status items the collection sets on its tracks: the file is missing,
// the file could not be accessed, a task runs on the track.

#include <tracks/tracks_TrackStatusItem.h>

namespace tracks_db
{
/** Kind 1: the track's file is missing (the missing-file icon). */
class MissingTrackStatusItem : public tracks::IconTrackStatusItem
{
public:
    static constexpr int32_t kind = 1;
    MissingTrackStatusItem() noexcept : tracks::IconTrackStatusItem (kind) {}
    MissingTrackStatusItem* clone() const override { return new MissingTrackStatusItem (*this); }
    const juce::Drawable* getIcon() const override;
};

/** Kind 2: the file could not be accessed (the sandbox-failure icon). */
class SandboxFailureStatusItem : public tracks::IconTrackStatusItem
{
public:
    static constexpr int32_t kind = 2;
    SandboxFailureStatusItem() noexcept : tracks::IconTrackStatusItem (kind) {}
    SandboxFailureStatusItem* clone() const override { return new SandboxFailureStatusItem (*this); }
    const juce::Drawable* getIcon() const override;
};

/** Kind 3: a task runs on the track; the parameter is its progress in
    percent, drawn as an orange bar with the percentage ("42%"). A progress
    that is not finite draws an empty bar. */
class TaskRunningTrackStatusItem : public tracks::TrackStatusItem
{
public:
    static constexpr int32_t kind = 3;
    TaskRunningTrackStatusItem() noexcept : tracks::TrackStatusItem (kind) {}
    TaskRunningTrackStatusItem* clone() const override { return new TaskRunningTrackStatusItem (*this); }
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;
};
}
