#include <druvo/deck_panel/druvo_PlayerDropZone.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/widgets/druvo_StatusColours.h>

#include <skarn/skarn_Window.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_Track.h>

namespace druvo
{
namespace
{
bool usesFirstCursorPair()
{
    const auto os = juce::SystemStats::getOperatingSystemType();
    return os == juce::SystemStats::WinVista || os == juce::SystemStats::Windows7
           || (os & juce::SystemStats::MacOSX) != 0;
}

juce::Path downArrow (juce::Rectangle<float> r)
{
    juce::Path p;
    const float shaft = r.getWidth() * 0.36f;
    const float head = r.getHeight() * 0.45f;
    p.startNewSubPath (r.getCentreX() - shaft * 0.5f, r.getY());
    p.lineTo (r.getCentreX() + shaft * 0.5f, r.getY());
    p.lineTo (r.getCentreX() + shaft * 0.5f, r.getBottom() - head);
    p.lineTo (r.getRight(), r.getBottom() - head);
    p.lineTo (r.getCentreX(), r.getBottom());
    p.lineTo (r.getX(), r.getBottom() - head);
    p.lineTo (r.getCentreX() - shaft * 0.5f, r.getBottom() - head);
    p.closeSubPath();
    return p;
}

// The 16 by 16 cursor pictures, hot spot at their centre.
juce::MouseCursor makeCursor (bool accept, bool firstPair)
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> all (0.0f, 0.0f, 16.0f, 16.0f);
    if (accept)
    {
        const auto arrow = downArrow (all.reduced (2.0f, 1.0f));
        g.setColour (firstPair ? juce::Colours::black : juce::Colour (0xff20c020));
        g.fillPath (arrow);
        g.setColour (firstPair ? juce::Colours::white : juce::Colour (0xff0a600a));
        g.strokePath (arrow, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.setColour (firstPair ? juce::Colours::black : juce::Colour (0xffd02020));
        g.fillEllipse (all.reduced (1.0f));
        g.setColour (juce::Colours::white);
        g.fillRect (all.reduced (4.0f, 6.5f));
    }
    return juce::MouseCursor (image, 8, 8);
}

// The Uri a drag description names in the data pool; a null Uri for a key
// not in the pool or a value that holds no Uri.
stuff::Uri payloadOf (const juce::String& key)
{
    return stuff::uriOfValue (stuff::DragAndDropDataPool::instance().get (key));
}
} // namespace

//==============================================================================
PlayerDropZone::PlayerDropZone (Player& player, juce::Component* waveformView)
    : deck (player), waveform (waveformView)
{
    setName ("dropZone");
    acceptCursor = makeDropCursor (true);
    refuseCursor = makeDropCursor (false);
    setTrackingMoves (true);
    // Autoplay only answers when asked: an emptied deck draws nothing else
    // that would clear "AUTO" once autoplay stops.
    startTimer (250);
}

void PlayerDropZone::followAutoplay()
{
    const bool busy = isAutoplayBusy();
    if (busy != showingAutoplay)
    {
        showingAutoplay = busy;
        repaint();
    }
}

juce::MouseCursor PlayerDropZone::makeDropCursor (bool accept)
{
    return makeCursor (accept, usesFirstCursorPair());
}

PlayerDropZone::~PlayerDropZone()
{
    stopTimer();
    detach();
}

juce::Rectangle<int> PlayerDropZone::getWaveformArea() const
{
    auto* view = waveform.getComponent();
    if (view == nullptr || view->getParentComponent() == nullptr)
        return {};
    if (view->getParentComponent() == this)
        return view->getBounds();
    return getLocalArea (view->getParentComponent(), view->getBounds());
}

juce::Colour PlayerDropZone::deckColour() const { return statusColour ((juce::uint8) deck.getDeckNumber()); }

//==============================================================================
bool PlayerDropZone::hitTest (int, int)
{
    // The container is looked up from the zone's current parents each time,
    // so a zone the skin moved into another window finds that window's.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    return (container != nullptr && container->isDragAndDropActive()) || skarn::Window::isExternalDragOver();
}

void PlayerDropZone::applyStyle (const maquillage::LayoutComponentDescribedStyle&, maquillage::SkinSource*, bool)
{
    // The zone takes no style property.
}

bool PlayerDropZone::isInterestedInDrag (const juce::String& description, juce::Component*)
{
    if (isAutoplayBusy())
        return false;
    const auto uri = payloadOf (description);
    return uri.hasScheme() && uri.isValid();
}

bool PlayerDropZone::isInterestedInFiles (const juce::StringArray&) { return ! isAutoplayBusy(); }

juce::MouseCursor PlayerDropZone::getDragCursor (int, int)
{
    return deck.canLoad() && ! isAutoplayBusy() ? acceptCursor : refuseCursor;
}

void PlayerDropZone::itemDroppedOnZone (const juce::String& description, juce::Component*, int, int)
{
    loadIntoDeck (importFirstTrack (description, "tracks dropped on a deck"));
}

void PlayerDropZone::filesDroppedOnZone (const juce::StringArray& files, int, int)
{
    auto track = importFirstDroppedFile (files);
    if (track == nullptr && ! files.isEmpty())
    {
        // The collection takes no file it cannot read (empty, not audio, cut
        // short): said here, or the drop would end in silence.
        const juce::File file (files[0]);
        deck.refuseFile (file, file.existsAsFile() ? Player::invalidFile : Player::fileNotFound);
        return;
    }
    loadIntoDeck (std::move (track));
}

void PlayerDropZone::loadIntoDeck (core::Ref<tracks::Track> track)
{
    if (track != nullptr)
        deck.loadTrack (&deck.getManualController(), std::move (track), false);
}

void PlayerDropZone::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    skarn::Window::externalDragEntered();
    skarn::DropZone::fileDragEnter (files, x, y);
}

void PlayerDropZone::fileDragExit (const juce::StringArray& files)
{
    skarn::DropZone::fileDragExit (files);
    skarn::Window::externalDragLeft();
}

void PlayerDropZone::filesDropped (const juce::StringArray& files, int x, int y)
{
    skarn::Window::externalDragDropped();
    skarn::DropZone::filesDropped (files, x, y);
}

//==============================================================================
void PlayerDropZone::paint (juce::Graphics& g)
{
    if (! isOn())
        return;
    g.setColour (deckColour());
    g.drawRect (getWaveformArea(), 1);
}

void PlayerDropZone::paintOverChildren (juce::Graphics& g)
{
    showingAutoplay = isAutoplayBusy();
    if (showingAutoplay)
    {
        const auto area = getWaveformArea();
        g.setColour (deckColour().withAlpha (0.2f));
        g.fillRect (area);
        g.setColour (deckColour());
        g.setFont (juce::Font ((float) juce::jlimit (12, 48, area.getHeight() / 2), juce::Font::bold));
        g.drawText ("AUTO", area, juce::Justification::centred, false);
    }
    paintOverlay (g);
}

void PlayerDropZone::paintDropHighlight (juce::Graphics& g, juce::Component*)
{
    const auto bounds = getLocalBounds();
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (bounds);
    g.setColour (deckColour());
    g.drawRect (bounds, 2);
    const auto iconArea = getWaveformArea().reduced (5).toFloat();
    const float side = juce::jmin (iconArea.getWidth(), iconArea.getHeight(), 64.0f);
    if (side > 0.0f)
        g.fillPath (downArrow (juce::Rectangle<float> (side * 0.7f, side).withCentre (iconArea.getCentre())));
}
} // namespace druvo
