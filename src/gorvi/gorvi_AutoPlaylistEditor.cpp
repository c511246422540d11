#include "gorvi_AutoPlaylistEditor.h"

#include "gorvi_CollectionComponent.h"
#include "gorvi_TracksRack.h"

namespace gorvi
{
AutoPlaylistEditor::AutoPlaylistEditor (settings::SettingsManager* settings)
    : tracks_db::AutoPlaylistContentEditor (installedController(), control::TrackerFamily, trackerIndex, tracksRackName,
                                            { autoplayStartStop, autoplayNext, autoplayPrevious, autoplayTargetPlayer,
                                              autoplayFadeTime, autoplayRepeat, autoplayShuffle, autoplaySync },
                                            new TracksContentEditor (settings))
{
    // The bar makes its buttons when the browser's look-and-feel reaches it.
    setLookAndFeel (&lookAndFeel);
}

AutoPlaylistEditor::~AutoPlaylistEditor()
{
    setLookAndFeel (nullptr);
}

void AutoPlaylistEditor::followInstalledController()
{
    setController (installedController());
}

tracks_db::AutoPlaylistController* AutoPlaylistEditor::installedController()
{
    return dynamic_cast<tracks_db::AutoPlaylistController*> (AutoPlayController::instance());
}

TracksContentEditor& AutoPlaylistEditor::getTracks() noexcept
{
    return static_cast<TracksContentEditor&> (getTableView());
}
} // namespace gorvi
