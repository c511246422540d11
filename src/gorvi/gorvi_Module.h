#pragma once

// The browser module's start-up and shut-down.

namespace settings { class SettingsManager; }

namespace gorvi
{
/** Once at start-up: makes the collection port. */
void initialise();
/** Closes the collection port. */
void shutdown();
/** Installs the browser's rows and node command providers. */
void registerCommandProviders();
/** The browser's settings providers; it has no settings of its own yet. */
void registerSettingsProviders (settings::SettingsManager& manager);
} // namespace gorvi
