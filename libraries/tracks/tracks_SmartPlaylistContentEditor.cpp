#include <tracks/tracks_SmartPlaylistContentEditor.h>

#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_Tracks.h>

#include <stuff/stuff_NodeRows.h>

namespace tracks
{
SmartPlaylistContentEditor::SmartPlaylistContentEditor (TrackListContentEditor& trackListEditor) : wrapped (trackListEditor)
{
    layout.setItemLayout (0, -0.4, -0.8, -0.6);
    layout.setItemLayout (1, 1, 1, 1);
    layout.setItemLayout (2, -0.2, -0.6, -0.4);
    addChildComponent (bar);
    addChildComponent (panel);
    selectionUriInput.connect (&wrapped.selectionUriInput, true);
}

SmartPlaylistContentEditor::~SmartPlaylistContentEditor()
{
    detachNode();
    selectionUriInput.disconnect();
}

bool SmartPlaylistContentEditor::setNode (stuff::Node* node)
{
    auto* listNode = dynamic_cast<TrackListNode*> (node);
    auto* smart = listNode != nullptr ? dynamic_cast<SmartPlaylistModel*> (listNode->getModel()) : nullptr;
    if (smart == nullptr || smart->isFolder() || dynamic_cast<TrackListFolderNode*> (node) != nullptr)
        return false;

    if (model != nullptr)
        model->removeListener (this);
    model = smart;
    model->addListener (this);
    refresh();

    addAndMakeVisible (wrapped);
    wrapped.setNode (node);
    panel.setVisible (model->isEditing());
    bar.setVisible (model->isEditing());
    panel.modelInput.setReference (model.get());
    resized();

    auto nodeRows = node->getRows();
    stuff::hearListBeneath (*this, rows, dynamic_cast<TrackListTracks*> (nodeRows.get()) != nullptr ? nodeRows.get() : nullptr);
    return true;
}

void SmartPlaylistContentEditor::detachNode()
{
    stopTimer();
    stuff::hearListBeneath (*this, rows, nullptr);
    panel.modelInput.setReference (nullptr);
    if (model != nullptr)
    {
        wrapped.detachNode();
        removeChildComponent (&wrapped);
        model->removeListener (this);
    }
    model = nullptr;
}

void SmartPlaylistContentEditor::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    if (model != nullptr && model->isEditing())
    {
        juce::Component* items[] = { &wrapped, &bar, &panel };
        layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
    }
    else
        wrapped.setBounds (getLocalBounds());
}

void SmartPlaylistContentEditor::refresh()
{
    // The refill's own row notifications are no change to refresh for.
    const juce::ScopedValueSetter<bool> own (refreshing, true);
    ++refreshes;
    model->update();
}

void SmartPlaylistContentEditor::rulesChanged (SmartPlaylistModel*) { startTimer (refreshDelayMs); }

void SmartPlaylistContentEditor::editingChanged (SmartPlaylistModel* m)
{
    panel.setVisible (m->isEditing());
    bar.setVisible (m->isEditing());
    resized();
}

void SmartPlaylistContentEditor::rowsMoved()
{
    if (model != nullptr && ! refreshing)
        startTimer (refreshDelayMs);
}

void SmartPlaylistContentEditor::rowChanged (stuff::Rows*, stuff::Row*, lube::Id column)
{
    if (model != nullptr && ! refreshing && model->usesColumn (column))
        startTimer (refreshDelayMs);
}

void SmartPlaylistContentEditor::timerCallback()
{
    stopTimer();
    if (model != nullptr && model->isAutoRefresh())
        refresh();
}
}
