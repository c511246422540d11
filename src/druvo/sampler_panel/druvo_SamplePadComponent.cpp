#include <druvo/sampler_panel/druvo_SamplePadComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/sampler_panel/druvo_SampleStripView.h>
#include <druvo/sampler_panel/druvo_SamplerComponent.h>
#include <druvo/sampler/druvo_MemoryTrack.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/settings/druvo_DefaultFolders.h>
#include <druvo/waveform/druvo_TimeLineLayers.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_ScrollingTextDisplay.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_TrackListKinds.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_TrackProperties.h>

namespace druvo
{
namespace
{
const juce::Colour lightGrey (0xffd3d3d3), grey (0xff808080);

// A capture not saved yet.
MemoryTrack* unsavedCaptureOf (const SamplePlayer& player)
{
    auto* capture = dynamic_cast<MemoryTrack*> (player.getTrack().get());
    return capture != nullptr && capture->hasSampleMemory() && ! capture->isSaved() ? capture : nullptr;
}

stuff::Uri padPayloadOf (const juce::String& key)
{
    return stuff::uriOfValue (stuff::DragAndDropDataPool::instance().get (key));
}
} // namespace

juce::File SamplePadComponent::samplesFolderOf (const SamplePlayer& player)
{
    if (auto* settings = player.getSettingsManager())
    {
        const auto path = settings->getValue (SettingIds::userSamplesDirectory).getString();
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
    return getDefaultSamplesFolder();
}

//==============================================================================
class SamplePadComponent::FocusIndicator : public juce::Button, public juce::DragAndDropTarget, public juce::DragAndDropContainer
{
public:
    FocusIndicator (SamplePadComponent& p) : juce::Button ("FocusIndicator"), pad (p) {}

    void setActive (bool on)
    {
        active = on;
        repaint();
    }
    bool isActive() const noexcept { return active; }
    SamplePadComponent& getPad() const noexcept { return pad; }

    void paintButton (juce::Graphics& g, bool over, bool) override
    {
        const bool holds = pad.player.getTrack() != nullptr;
        g.setColour (active ? juce::Colours::black : holds ? lightGrey : grey);
        g.setFont (juce::Font ("Arial", 20.0f, juce::Font::bold));
        g.drawFittedText (juce::String (pad.padIndex + 1), getLocalBounds(), juce::Justification::centred, 1, 0.7f);
        if (! snapshot && over && holds)
        {
            // The 8 x 4 mark: filled for the active pad, an outline for the others.
            const juce::Rectangle<float> mark ((float) ((getWidth() - 8) / 2 + 1), (float) (getHeight() - 4 - 2), 8.0f, 4.0f);
            g.setColour (pad.padColour);
            if (active)
                g.fillRect (mark);
            else
                g.drawRect (mark, 1.0f);
        }
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        juce::Button::mouseDown (e);
        if (pad.player.isPlaying() || pad.player.getTrack() == nullptr)
            return;
        snapshot = true;
        auto image = pad.createComponentSnapshot (pad.getLocalBounds());
        snapshot = false;
        image.multiplyAllAlphas (0.8f);
        const auto at = e.getEventRelativeTo (&pad).getPosition();
        startDragging ("Pad" + juce::String (pad.padIndex), this, juce::ScaledImage (image), true, &at);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        juce::Button::mouseUp (e);
        if (pad.player.getTrack() == nullptr || ! getLocalBounds().contains (e.getPosition()) || isDragAndDropActive())
            return;
        pad.panel.focus();
        juce::PopupMenu menu;
        for (const auto& entry : pad.menuEntries())
        {
            if (entry.id == masterTempo)
            {
                menu.addSeparator();
                menu.addSectionHeader (TRANS ("Pitch Mode"));
            }
            if (entry.id == saveToDisk || entry.id == rename)
                menu.addSeparator();
            menu.addItem (entry.id, entry.text, entry.enabled, entry.ticked);
        }
        juce::Component::SafePointer<SamplePadComponent> safe (&pad);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int id)
        {
            if (safe != nullptr)
                safe->menuChosen (id);
        });
    }

    // Pads dragged onto this one.
    static FocusIndicator* sourceOf (const SourceDetails& details) { return dynamic_cast<FocusIndicator*> (details.sourceComponent.get()); }
    bool isInterestedInDragSource (const SourceDetails& details) override
    {
        auto* source = sourceOf (details);
        return source != nullptr && source != this && pad.acceptsPadFrom (source->pad.player);
    }
    void itemDragEnter (const SourceDetails& details) override { setDragOver (isInterestedInDragSource (details)); }
    void itemDragExit (const SourceDetails&) override { setDragOver (false); }
    void itemDropped (const SourceDetails& details) override
    {
        setDragOver (false);
        if (isInterestedInDragSource (details))
            SamplePadComponent::swapSamples (sourceOf (details)->pad.player, pad.player);
    }
    bool isDragOver() const noexcept { return dragOver; }

private:
    void setDragOver (bool on)
    {
        if (on != dragOver)
        {
            dragOver = on;
            pad.repaint();
        }
    }

    SamplePadComponent& pad;
    bool active = false;
    bool dragOver = false;
    bool snapshot = false;
};

class SamplePadComponent::NameEditor : public juce::TextEditor
{
public:
    explicit NameEditor (SamplePadComponent& p) : juce::TextEditor ("NameEditor"), pad (p) {}
    void returnPressed() override { pad.commitRename(); }
    void escapePressed() override { pad.cancelRename(); }
    void focusLost (FocusChangeType) override
    {
        if (isVisible())
            pad.cancelRename();
    }

private:
    SamplePadComponent& pad;
};

//==============================================================================
PositionDisplay::PositionDisplay (SamplePlayer& p, juce::Colour colour) : player (p), bar (std::make_unique<LoadingBar> (colour, false))
{
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*bar);
    player.addListener (this);
    player.sendCurrentState (this);
}

PositionDisplay::~PositionDisplay() { player.removeListener (this); }

void PositionDisplay::resized() { bar->setBounds (getLocalBounds()); }

double PositionDisplay::getProgress() const { return bar->getProgress(); }

void PositionDisplay::update()
{
    bar->setProgress (player.isPlaying() ? juce::jlimit (0.0, 1.0, player.getPlayedFraction()) : 0.0);
    bar->repaint();
}

//==============================================================================
SamplePadComponent::SamplePadComponent (SamplePlayer& p, juce::Colour colour, int index, SamplePlayerComponent& owner)
    : juce::Button ("SamplePad"), player (p), padColour (colour), padIndex (index), panel (owner)
{
    setWantsKeyboardFocus (false);
    strip = std::make_unique<StripView> (&player, padColour);
    addAndMakeVisible (*strip);
    position = std::make_unique<PositionDisplay> (player, padColour);
    addAndMakeVisible (*position);
    nameDisplay = std::make_unique<ScrollingTextDisplay> (0, juce::Justification::centred);
    nameDisplay->Coloured::setColour (Coloured::mainColour, lightGrey);
    nameDisplay->Coloured::setColour (Coloured::backgroundColour, juce::Colours::transparentBlack);
    nameDisplay->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*nameDisplay);
    focus = std::make_unique<FocusIndicator> (*this);
    addAndMakeVisible (*focus);
    editor = std::make_unique<NameEditor> (*this);
    addChildComponent (*editor);
}

SamplePadComponent::~SamplePadComponent() = default;

juce::Component& SamplePadComponent::getFocusIndicator() noexcept { return *focus; }
juce::TextEditor& SamplePadComponent::getNameEditor() noexcept { return *editor; }

void SamplePadComponent::setPadName (const juce::String& name) { nameDisplay->setText (name); }
juce::String SamplePadComponent::getPadName() const { return nameDisplay->getText(); }

void SamplePadComponent::setActive (bool on)
{
    focus->setActive (on);
    repaint();
}

bool SamplePadComponent::isActive() const noexcept { return focus->isActive(); }

void SamplePadComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    strip->setBounds (30, 5, w - 32, h - 32);
    nameDisplay->setBounds (30, 7, w - 32, h - 32);
    position->setBounds (30, h - 22, w - 30, 2);
    focus->setBounds (0, 0, 30, h - 20);
    editor->setBounds (nameDisplay->getBounds());
}

void SamplePadComponent::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    if (down || getToggleState())
        g.setColour (padColour);
    else if (over)
        g.setColour (padColour);
    else
        g.setColour (player.getTrack() != nullptr ? lightGrey : grey);
    g.drawRoundedRectangle (area, 1.5f, down || getToggleState() ? 4.0f : over ? 3.0f : 2.0f);

    const juce::Rectangle<int> focusStrip (3, 3, 24, getHeight() - 24);
    if (focus->isDragOver())
        g.setColour (padColour);
    else if (focus->isActive())
        g.setColour (padColour.withAlpha (0.4f));
    else
        return;
    g.fillRect (focusStrip);
}

void SamplePadComponent::paintOverChildren (juce::Graphics& g) { paintOverlay (g); }

void SamplePadComponent::paintDropHighlight (juce::Graphics& g, juce::Component*)
{
    const auto zone = juce::Rectangle<int> (0, 0, getWidth(), getHeight() - 20);
    g.setColour (padColour.withAlpha (0.3f));
    g.fillRect (zone);
    g.setColour (padColour);
    g.drawRect (zone, 2);
}

//==============================================================================
std::vector<SamplePadComponent::MenuEntry> SamplePadComponent::menuEntries() const
{
    const bool sync = player.getSyncState();
    const int mode = player.getPitchMode();
    const bool masterTempoChosen = sync && mode == 1, speedChosen = sync && mode == 0;
    std::vector<MenuEntry> entries { { unloadSample, TRANS ("Unload Sample"), true, false },
                                     { masterTempo, TRANS ("Master Tempo"), ! masterTempoChosen, masterTempoChosen },
                                     { speed, TRANS ("Speed"), ! speedChosen, speedChosen },
                                     { noSync, TRANS ("None (disabled)"), sync, ! sync } };
    if (unsavedCaptureOf (player) != nullptr)
        entries.push_back ({ saveToDisk, TRANS ("Save to disk"), ! unsavedCaptureOf (player)->isSaving(), false });
    entries.push_back ({ rename, TRANS ("Rename"), true, false });
    return entries;
}

void SamplePadComponent::saveSample()
{
    auto* capture = unsavedCaptureOf (player);
    if (capture == nullptr || capture->isSaving())
        return;
    // Written away from the message thread; a refusal is said when it comes,
    // and the capture stays on its pad, unsaved.
    capture->saveToDisk (samplesFolderOf (player), [] (const juce::String& error)
    {
        if (error.isEmpty())
            return;
        const auto title = TRANS ("Save to disk");
        if (auto& alert = UiBehaviour::current().showSaveAlert)
            alert (title, error);
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, error);
    });
}

void SamplePadComponent::menuChosen (int id)
{
    switch (id)
    {
        case masterTempo: player.setPitchMode (1); player.setSync (true); break;
        case speed: player.setPitchMode (0); player.setSync (true); break;
        case noSync: player.setSync (false); break;
        case unloadSample: player.unloadTrack (&player); break;
        case rename: startRename(); break;
        case saveToDisk: saveSample(); break;
        default: break;
    }
}

void SamplePadComponent::startRename()
{
    editor->setColour (juce::TextEditor::textColourId, nameDisplay->getColour (Coloured::mainColour));
    for (auto id : { juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId, juce::TextEditor::backgroundColourId })
        editor->setColour (id, juce::Colours::transparentBlack);
    editor->setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    editor->setText (nameDisplay->getText(), false);
    nameDisplay->setVisible (false);
    editor->setVisible (true);
    if (editor->isShowing())
        editor->grabKeyboardFocus();
    repaint();
}

void SamplePadComponent::commitRename()
{
    if (auto track = player.getTrack())
        track->setValue (lube::Id (tracks::property::name), lube::Value::of<lube::LimitedInsensitiveStringType> (editor->getText()));
    cancelRename();
}

void SamplePadComponent::cancelRename()
{
    editor->setVisible (false);
    nameDisplay->setVisible (true);
    repaint();
}

bool SamplePadComponent::isRenaming() const { return editor->isVisible(); }

//==============================================================================
bool SamplePadComponent::acceptsPadFrom (const SamplePlayer& other) const
{
    return &other != &player && other.getDeckNumber() == player.getDeckNumber() && ! other.isPlaying() && ! player.isPlaying();
}

void SamplePadComponent::swapSamples (SamplePlayer& source, SamplePlayer& target)
{
    auto s = source.getTrack(), t = target.getTrack();
    if (s == nullptr && t == nullptr)
        return;
    if (s == nullptr)
    {
        target.unloadTrack (&target);
        source.loadTrack (&source, t, true);
    }
    else if (t != nullptr)
    {
        target.loadTrack (&target, s, true);
        source.loadTrack (&source, t, true);
    }
    else
    {
        source.unloadTrack (&source);
        target.loadTrack (&target, s, true);
    }
}

//==============================================================================
bool SamplePadComponent::isInterestedInDrag (const juce::String& description, juce::Component*)
{
    const auto uri = padPayloadOf (description);
    return uri.hasScheme() && uri.isValid();
}

void SamplePadComponent::load (core::Ref<tracks::Track> track)
{
    if (track == nullptr)
        return;
    auto held = player.getTrack();
    if (held != nullptr && held->getSourceTrack() == track->getSourceTrack())
        return;
    player.loadThroughPort (std::move (track));
}

void SamplePadComponent::itemDroppedOnZone (const juce::String& description, juce::Component*, int, int)
{
    if (! player.canLoadNow())
        return;
    const auto uri = padPayloadOf (description);
    // A bank's own rows are taken as they are.
    auto node = stuff::RepositoryRegistry::getNode (uri);
    if (node != nullptr && dynamic_cast<tracks::SampleBankModel*> (tracks::trackListModelOf (node.get())) != nullptr)
    {
        auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
        if (rows != nullptr && rows->getSize().get() > 0)
            load (core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get())));
        return;
    }
    load (collectionTrackToLoad (uri));
}

void SamplePadComponent::filesDroppedOnZone (const juce::StringArray& files, int, int)
{
    if (player.canLoadNow())
        load (importFirstDroppedFile (files));
}
} // namespace druvo
