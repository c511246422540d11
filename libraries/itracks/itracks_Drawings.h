#pragma once

// The drawings of the iTunes tree's nodes, 32 x 32, built into the program:
// the iTunes note (root and "Music"), the list of lists ("Playlists"), and
// a smart playlist, a playlist and a folder, which the node kinds made in
// numbers share through one holder.

#include <pipes/pipes_RefCountedDrawable.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace itracks
{
/** A new copy of the iTunes note drawing (root and "Music"). */
std::unique_ptr<juce::Drawable> createITunesDrawing();
/** A new copy of the drawing of "Playlists". */
std::unique_ptr<juce::Drawable> createPlaylistsDrawing();

/** The three drawings of playlists and folders, parsed once. */
class IconPlaylistItem : private juce::DeletedAtShutdown
{
public:
    /** Made on first use; null once shut-down has begun. */
    static IconPlaylistItem* getInstance();

    std::unique_ptr<juce::Drawable> createSmartPlaylistIcon() const { return copyOf (smart); }
    std::unique_ptr<juce::Drawable> createPlaylistIcon() const { return copyOf (playlist); }
    std::unique_ptr<juce::Drawable> createFolderIcon() const { return copyOf (folder); }

private:
    IconPlaylistItem();
    ~IconPlaylistItem() override;
    static std::unique_ptr<juce::Drawable> copyOf (const std::unique_ptr<juce::Drawable>& d) { return d != nullptr ? d->createCopy() : nullptr; }

    std::unique_ptr<juce::Drawable> smart, playlist, folder;
};

/** The drawing wrapped for a node's icon slot; null stays null. */
pipes::RefCountedDrawable* wrapDrawing (std::unique_ptr<juce::Drawable> drawing);
} // namespace itracks
