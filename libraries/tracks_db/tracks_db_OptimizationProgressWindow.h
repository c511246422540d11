#pragma once

#include <core/core_RefCounted.h>

#include <atomic>
#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

namespace tracks_db
{
class CollectionRepository;

/** The busy window shown while "VACUUM;" rewrites the collection file on a
    worker thread. It has no Cancel button (VACUUM cannot be interrupted) and
    keeps the repository alive until it is released. */
class OptimizationProgressWindow : public skarn::SkarnThreadWithProgressWindow
{
public:
    explicit OptimizationProgressWindow (core::Ref<CollectionRepository> repository);
    ~OptimizationProgressWindow() override;

    /** Whether the last VACUUM succeeded. */
    bool succeeded() const noexcept { return result.load(); }

private:
    void run() override;

    core::Ref<CollectionRepository> repository;
    std::atomic<bool> result { false };
};
}
