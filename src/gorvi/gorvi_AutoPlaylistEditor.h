#pragma once

// The collection browser panel's view of the autoplay list: the collection's
// autoplay editor over the panel's track table, drawn by the browser's
// look-and-feel (which makes the bar's buttons), its controls those of the
// "Tracks Rack", 32 to 39.

#include "gorvi_CollectionRepositoryLookAndFeel.h"

#include <tracks_db/tracks_db_AutoPlaylistContentEditor.h>

namespace settings { class SettingsManager; }

namespace gorvi
{
class TracksContentEditor;

class AutoPlaylistEditor : public tracks_db::AutoPlaylistContentEditor
{
public:
    enum ControlId
    {
        autoplayStartStop = 32, autoplayNext = 33, autoplayPrevious = 34, autoplayTargetPlayer = 35,
        autoplayFadeTime = 36, autoplayRepeat = 37, autoplayShuffle = 38, autoplaySync = 39
    };

    /** Drives the installed autoplay controller when it is the collection's
        kind (none otherwise: see followInstalledController). */
    explicit AutoPlaylistEditor (settings::SettingsManager* settings);
    ~AutoPlaylistEditor() override;

    /** Takes the installed autoplay controller again; call it after the
        controller was replaced (AutoPlayController::setInstance), and with
        none before it goes. */
    void followInstalledController();

    /** The autoplay controller the panel installed, as the collection sees
        it; none when none is installed or it is not the collection's kind. */
    static tracks_db::AutoPlaylistController* installedController();

    TracksContentEditor& getTracks() noexcept;

private:
    // The collection's colours: with the plain repository look the table's
    // empty part below its rows was drawn white.
    CollectionRepositoryLookAndFeel lookAndFeel;
};
} // namespace gorvi
