#pragma once

// What the browser's benchmarks share: the framework's GUI and the browser's
// registries made once for the program, as the program's start-up makes
// them, and the message loop turned until something has happened.

#include <gorvi/gorvi_Module.h>

#include <lube/lube_Library.h>
#include <stuff/stuff_ColumnKinds.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>

#include "../BareDisplay.h"

#include <functional>

namespace tandro::bench
{
inline void initialiseBrowser()
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    ignoreXErrorsOfBareServer();
    lube::initialise();
    tracks_db::initialise();
    stuff::registerColumnKinds();
    tracks::registerTrackPropertyNames();
    tracks::registerCollectionTrackPropertyNames();
    gorvi::initialise();
}

/** Turns the message loop until the condition holds; false after the timeout. */
inline bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}
} // namespace tandro::bench
