#include "gorvi_MissingTracksEditor.h"

#include "gorvi_TracksCommandProvider.h"

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

namespace gorvi
{
void MissingFilter::process()
{
    auto rows = rowsIn.getReference();
    if (rows == nullptr)
    {
        rowsOut.setReference (nullptr);
        return;
    }
    const auto n = rows->getSize().get();
    lube::IndexSelection keep { lube::Index (n) };
    // Added a run at a time: the missing tracks of a moved folder lie together.
    int64_t runStart = -1, runEnd = -1;
    const auto add = [&] (int64_t i)
    {
        if (runEnd == i - 1 && runStart >= 0)
        {
            runEnd = i;
            return;
        }
        if (runStart >= 0)
            keep.addRange (lube::Index (runStart), lube::Index (runEnd));
        runStart = runEnd = i;
    };
    if (auto* collection = dynamic_cast<tracks_db::CollectionTracks*> (rows.get()))
    {
        // The collection keeps its marked tracks.
        for (const auto i : collection->getMissingTrackPositions())
            add (i);
    }
    else
    {
        // The status column read in place: a row shows its source track's
        // status, which holds the missing mark.
        rows->forEachValue (lube::Id (tracks::property::status), [&] (int64_t i, const lube::Value& status)
        {
            if (status.is<tracks::TrackStatusType>() && status.get<tracks::TrackStatusType>().contains (tracks::Track::missingFileKind))
                add (i);
        });
    }
    if (runStart >= 0)
        keep.addRange (lube::Index (runStart), lube::Index (runEnd));
    core::Ref<stuff::FilteredRows> view (new stuff::FilteredRows (rows.get()));
    view->getFilter().setSelection (keep);
    rowsOut.setReference (view.get());
}

ExtractRowsId::ExtractRowsId() = default;

void ExtractRowsId::process()
{
    lube::IdSelection ids;
    if (auto rows = rowsIn.getReference())
    {
        lube::IndexSelection all (rows->getSize());
        all.selectAll();
        rows->idsFromIndices (all, ids);
    }
    idsOut.setValue (ids);
}

namespace
{
lube::IdSelection idsOf (stuff::Rows* rows)
{
    core::Ref<ExtractRowsId> extract (new ExtractRowsId());
    extract->rowsIn.setReference (rows);
    const auto ids = extract->idsOut.getValue();
    extract->rowsIn.setReference (nullptr);
    return ids;
}
} // namespace

//==============================================================================
class MissingTracksEditor::TableEditor : public tracks::TableEditor
{
public:
    explicit TableEditor (MissingTracksEditor& editorToTell) : editor (editorToTell) {}

    bool keyPressed (const juce::KeyPress& key) override
    {
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        {
            editor.removeSelected (key.getModifiers());
            return true;
        }
        return tracks::TableEditor::keyPressed (key);
    }

    void selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& newSelection) override
    {
        tracks::TableEditor::selectionChanged (selector, newSelection);
        editor.getToolbar().selectionChanged (getSourceSelection().getNumSelected().get());
    }

private:
    MissingTracksEditor& editor;
};

//==============================================================================
MissingTracksEditor::Toolbar::Toolbar (MissingTracksEditor& owner)
{
    for (auto* button : { &relocateButton, &removeButton })
    {
        button->setEnabled (false);
        addAndMakeVisible (*button);
    }
    relocateButton.onClick = [&owner] { owner.relocateSelected(); };
    removeButton.onClick = [&owner] { owner.removeSelected (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)); };
}

void MissingTracksEditor::Toolbar::selectionChanged (int64_t numSelected)
{
    relocateButton.setEnabled (numSelected == 1);
    removeButton.setEnabled (numSelected >= 1);
}

void MissingTracksEditor::Toolbar::resized()
{
    const int w = getWidth(), y = (getHeight() - buttonHeight) / 2;
    relocateButton.setBounds (w / 2 - 100, y, buttonWidth, buttonHeight);
    removeButton.setBounds (w / 2 + 10, y, buttonWidth, buttonHeight);
}

//==============================================================================
MissingTracksEditor::Window::Window (MissingTracksEditor& content)
    : juce::DocumentWindow (TRANS ("Missing Tracks Resolver"), juce::Colour (0xFF333333),
                            juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setContentNonOwned (&content, false);
    setResizable (true, false);
    setResizeLimits (300, 400, 1 << 16, 1 << 16);
    setBounds (200, 200, 800, 600);
    setVisible (true);
}

MissingTracksEditor::Window::~Window() { clearContentComponent(); }

void MissingTracksEditor::Window::closeButtonPressed() { exitModalState (0); }

bool MissingTracksEditor::Window::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        exitModalState (0);
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

//==============================================================================
MissingTracksEditor::MissingTracksEditor (settings::SettingsManager* settings)
    : missingFilter (new MissingFilter()), sortFilter (new stuff::RowsSortByTableHeader()), table (new stuff::RowsTable())
{
    tableEditor = std::make_unique<TableEditor> (*this);
    toolbar = std::make_unique<Toolbar> (*this);
    sortFilter->rowsIn.connect (&missingFilter->rowsOut, false);
    sortFilter->setHeader (&tableEditor->getHeader());
    table->rowsInput.connect (&sortFilter->rowsOut, false);
    columnsView = std::make_unique<stuff::TableHeaderColumnsView> (*tableEditor);
    if (settings != nullptr)
    {
        columnsSettings = std::make_unique<stuff::TableHeaderColumnsViewSettings> (*columnsView, *settings);
        columnsSettings->profileNameInput.setValue ("Missing");
    }
    addAndMakeVisible (*tableEditor);
    addAndMakeVisible (*toolbar);
    setSize (800, 600);
}

MissingTracksEditor::~MissingTracksEditor()
{
    window.reset();
    columnsSettings.reset();
    columnsView.reset();
    tableEditor->setTable (nullptr);
    table->rowsInput.disconnect();
    sortFilter->setHeader (nullptr);
    sortFilter->rowsIn.disconnect();
    missingFilter->rowsIn.disconnect();
}

tracks::TableEditor& MissingTracksEditor::getTableEditor() { return *tableEditor; }

stuff::Rows* MissingTracksEditor::getShownRows() const { return sortFilter->rowsOut.getPointer(); }

void MissingTracksEditor::resized()
{
    auto area = getLocalBounds();
    toolbar->setBounds (area.removeFromBottom (toolbarHeight));
    tableEditor->setBounds (area);
}

bool MissingTracksEditor::resolveMissingTracks (stuff::Rows* collectionRows, stuff::Rows* candidates)
{
    collectionTracks = dynamic_cast<tracks_db::CollectionTracks*> (collectionRows);
    collectionHold = collectionTracks != nullptr ? collectionRows : nullptr;
    idFilter = nullptr;
    missingFilter->rowsIn.disconnect();
    missingFilter->rowsIn.setReference (candidates);
    tableEditor->setTable (table.get());
    showWindow();
    if (window == nullptr)
        return true;
#if JUCE_MODAL_LOOPS_PERMITTED
    const int result = window->runModalLoop();
#else
    const int result = 0;
#endif
    window.reset();
    return result != 0;
}

void MissingTracksEditor::showWindow()
{
    window = std::make_unique<Window> (*this);
    tableEditor->clearSelection();
    refilter();
    checkResolved();
}

void MissingTracksEditor::refilter()
{
    // Every stage anew, so that the table is told even while a stage was
    // still waiting to be read.
    missingFilter->invalidate();
    sortFilter->invalidate();
    table->flushRowChanges();
    tableEditor->updateContent();
    toolbar->selectionChanged (tableEditor->getSourceSelection().getNumSelected().get());
}

void MissingTracksEditor::closeWindow()
{
    if (window == nullptr)
        return;
    if (window->isCurrentlyModal())
        window->exitModalState (0);
    else
        window.reset();
}

bool MissingTracksEditor::checkResolved()
{
    auto* shown = getShownRows();
    if (shown != nullptr && shown->getSize().get() > 0)
        return false;
    tracks_db::RelocationDialogs::get().showInfo (TRANS ("Missing Tracks Resolver"), TRANS ("The missing tracks have been resolved."));
    closeWindow();
    return true;
}

void MissingTracksEditor::refresh()
{
    tableEditor->clearSelection();
    refilter();
    checkResolved();
}

void MissingTracksEditor::relocateSelected()
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (tableEditor->getSelectionUri(), true);
    auto* row = rows != nullptr && rows->getSize().get() > 0 ? dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get()) : nullptr;
    core::Ref<tracks::Track> track (row != nullptr ? row->getSourceTrack() : nullptr);
    if (track == nullptr)
        return;
    const auto oldPath = track->getFilePath();
    juce::String newPath;
    if (! tracks_db::relocateTrack (collectionTracks, *track, oldPath, &newPath))
        return;
    tracks_db::setMissing (*track, false);
    // The others are listed before the refresh may close the window. The old
    // folder stays as the library wrote it: a Windows or another system's
    // path is no file of this one.
    const auto oldFolder = tracks_db::locationFolder (oldPath);
    const auto newFolder = juce::File (newPath).getParentDirectory();
    refresh();
    if (window == nullptr || ! window->isCurrentlyModal()
        || tracks_db::locationParts (oldFolder) == tracks_db::locationParts (newFolder.getFullPathName()))
        return;
    if (! tracks_db::askAdditionalRelocations (newFolder.getFileName()))
        return;
    // Every row the table lists, by id in the collection.
    const auto listed = idsOf (getShownRows());
    const auto listedUri = collectionTracks != nullptr ? stuff::makeIdSelectionUri (collectionTracks->getUri(), listed) : stuff::Uri();
    const int found = tracks_db::attemptAdditionalRelocations (listedUri, oldFolder, newFolder);
    tracks_db::reportAdditionalRelocations (found);
    refresh();
}

void MissingTracksEditor::removeSelected (const juce::ModifierKeys& modifiers)
{
    const auto selection = tableEditor->getSelectionUri();
    if (tableEditor->getSourceSelection().getNumSelected().get() == 0)
        return;
    const auto candidates = idsOf (missingFilter->rowsIn.getPointer());

    tableEditor->setVisible (false);
    RemoveTracksCommand (selection, modifiers).execute();

    if (collectionHold != nullptr)
    {
        // The candidates left are the former ones still in the collection.
        idFilter = new stuff::RowsIdFilter();
        idFilter->ids.setValue (candidates);
        idFilter->rowsIn.setReference (collectionHold.get());
        missingFilter->rowsIn.connect (&idFilter->rowsOut, false);
    }
    tableEditor->clearSelection();
    refilter();
    if (! checkResolved())
        tableEditor->setVisible (true);
}
} // namespace gorvi
