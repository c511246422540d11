#include <druvo/sampler_panel/druvo_BankBoxModel.h>

#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/sampler_panel/druvo_SamplePadComponent.h>
#include <druvo/sampler_panel/druvo_SamplerControlComponent.h>
#include <druvo/sampler/druvo_MemoryTrack.h>
#include <druvo/sampler/druvo_SamplePlayer.h>

#include <maquillage/maquillage_LayoutManager.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_SamplePadTypes.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_SampleBanks.h>
#include <tracks_db/tracks_db_TrackLists.h>

namespace druvo
{
namespace
{
namespace prop = tracks::property;

void alertBank (const juce::String& title, const juce::String& message)
{
    if (auto& alert = UiBehaviour::current().showBankAlert)
        alert (title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

/** What one choice of a bank's pads' loads share: whether any of their
    files was not there, said once when the last of them ended (their disks
    are asked off the message thread, and answer when they do). */
struct MissingSamples
{
    ~MissingSamples()
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        if (any && messages != nullptr && ! messages->hasStopMessageBeenSent())
            alertBank (TRANS ("Loading Error"), TRANS ("Sample(s) not found."));
    }
    bool any = false;
};

int storedPad (const stuff::Row& row)
{
    const auto& value = row.getValue (lube::Id (prop::padIndex));
    return value.isDefined() ? (int) value.getNumeric() : 0;
}
} // namespace

BankBoxModel::BankBoxModel (maquillage::StylableImageButtonComponent& selectorToUse, juce::Button* saveButtonToUse,
                            juce::uint8 mark, SamplerControlComponent* bar, PadLookup pads)
    : selector (selectorToUse),
      saveButton (saveButtonToUse),
      samplerMark (mark),
      samplerIndex (mark == 2 ? 1 : 0),
      controlBar (bar),
      lookup (std::move (pads))
{
    selector.addListener (static_cast<maquillage::StylableImageButtonComponent::Listener*> (this));
    if (saveButton != nullptr)
        saveButton->addListener (this);
    collectionInput.connect (&getCollectionPort(), true);
    addPort (&collectionInput);
    for (int p = 0; p < numPads; ++p)
        if (auto* player = pad (p))
            player->addListener (this);
    setModified (false);
}

BankBoxModel::~BankBoxModel()
{
    removePort (&collectionInput);
    if (banksNode != nullptr)
        banksNode->removeListener (this);
    watchRows (nullptr);
    for (int p = 0; p < numPads; ++p)
        if (auto* player = pad (p))
            player->removeListener (this);
    selector.removeListener (static_cast<maquillage::StylableImageButtonComponent::Listener*> (this));
    if (saveButton != nullptr)
        saveButton->removeListener (this);
    pendingPads.clear();
    banksNode = nullptr;
    collectionInput.disconnect();
    cancelPendingUpdate();
}

SamplePlayer* BankBoxModel::pad (int index) const { return lookup ? lookup (index) : nullptr; }

int BankBoxModel::padIndexOf (const SamplePlayer* player) const
{
    for (int p = 0; p < numPads; ++p)
        if (pad (p) == player)
            return p;
    return -1;
}

//==============================================================================
void BankBoxModel::setModified (bool on)
{
    modified = on;
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->evaluateScript ("toggleSaveButton(" + juce::String (samplerIndex + 1) + "," + juce::String (on ? 1 : 0) + ")");
}

juce::String BankBoxModel::getNewBankName (int id)
{
    switch (id)
    {
        case newHotChromaticBank: return "New Hot Chromatic Bank";
        case newHotSlicingBank: return "New Hot Slicing Bank";
        case newSampleBank: return "New Sample Bank";
        default: return {};
    }
}

void BankBoxModel::rebuildList (bool notify)
{
    const int remembered = selector.getSelectedId();
    selector.clear (false);
    if (banksNode == nullptr)
        return;
    banksNode->ensureChildrenLoaded();
    const auto starred = [this, remembered] (const juce::String& text, int id)
    { return modified && id == remembered ? text + " *" : text; };

    if (modified)
    {
        selector.addItem (TRANS ("Cancel changes"), cancelChanges);
        selector.addSeparator (0);
    }
    selector.addItem (starred (TRANS ("New Sample Bank"), newSampleBank), newSampleBank);
    selector.addItem (TRANS ("New Hot Bank"), newHotBank);
    selector.addItem (starred (TRANS ("New Hot Slicing Bank"), newHotSlicingBank), newHotSlicingBank, newHotBank);
    selector.addItem (starred (TRANS ("New Hot Chromatic Bank"), newHotChromaticBank), newHotChromaticBank, newHotBank);
    selector.addSeparator (0);

    for (int k = 0; k < banksNode->getNumChildren(); ++k)
    {
        auto child = banksNode->getChild (k);
        if (child == nullptr)
            continue;
        const int id = (int) child->getId().get();
        const auto text = (k < 9 ? "0" : "") + juce::String (k + 1) + " - " + child->getName();
        selector.addItem (starred (text, id), id);
    }
    selector.setSelectedId (remembered == 0 ? (int) newSampleBank : remembered, ! notify);
}

core::Ref<stuff::Node> BankBoxModel::findBankNode (int id) const
{
    // Option ids are the banks' node ids taken as int.
    for (int k = 0; banksNode != nullptr && k < banksNode->getNumChildren(); ++k)
        if (auto child = banksNode->getChild (k); child != nullptr && (int) child->getId().get() == id)
            return child;
    return nullptr;
}

tracks_db::SampleTracks* BankBoxModel::findBankRows (int id) const
{
    if (banksNode == nullptr || isNewBankId (id) || id == cancelChanges || id == newHotBank)
        return nullptr;
    auto child = findBankNode (id);
    return child != nullptr ? dynamic_cast<tracks_db::SampleTracks*> (child->getRows().get()) : nullptr;
}

void BankBoxModel::watchRows (tracks_db::SampleTracks* rows)
{
    if (watchedRows != nullptr)
        watchedRows->removeListener (this);
    watchedRows = rows;
    watchedRowsRef = rows;
    if (watchedRows != nullptr)
        watchedRows->addListener (this);
}

void BankBoxModel::setLoadedBit (int bankId, bool on)
{
    if (banksNode == nullptr || isNewBankId (bankId))
        return;
    if (auto* bank = dynamic_cast<tracks_db::SampleBankNode*> (findBankNode (bankId).get()))
        bank->setLoadedSamplers (on ? (bank->getLoadedSamplers() | samplerMark) : (bank->getLoadedSamplers() & ~samplerMark));
}

void BankBoxModel::selectBank (int id)
{
    if (banksNode == nullptr)
        return;
    if (id == cancelChanges)
        id = currentBankId;
    auto* previousRows = watchedRows;
    watchRows (nullptr);
    loading = true;

    if (isNewBankId (id))
    {
        for (int p = 0; p < numPads; ++p)
            if (auto* player = pad (p))
                player->unloadSample (player, true, false);
        setLoadedBit (currentBankId, false);
        if (controlBar != nullptr)
            controlBar->setBankMode (id == newHotChromaticBank ? 5 : id == newHotSlicingBank ? 1 : 0);
    }
    else
    {
        auto* rows = findBankRows (id);
        if (rows == nullptr)
        {
            // A bank that cannot be found changes nothing.
            watchRows (previousRows);
            loading = false;
            return;
        }
        watchRows (rows);
        // Each pad looks for its file off the message thread; one that is
        // not there, or does not load, leaves its pad empty, and the missing
        // ones are said once, when the last load of this choice ended.
        auto missing = std::make_shared<MissingSamples>();
        for (int n = 1; n <= numPads; ++n)
        {
            auto* player = pad (n - 1);
            if (player == nullptr)
                continue;
            auto* sample = rows->findByPadIndex (n);
            if (sample == nullptr)
            {
                player->unloadSample (player, true, false);
                continue;
            }
            player->loadBankSample (core::Ref<tracks::Track> (sample),
                                    [player, missing, alive = std::weak_ptr<int> (lifetime), this] (int32_t error)
                                    {
                                        missing->any = missing->any || error == SamplePlayer::fileNotFound;
                                        if (alive.expired())
                                            return;
                                        // Not the DJ's change: the bank is as it was chosen.
                                        const juce::ScopedValueSetter<bool> restoringNow (restoring, true);
                                        player->unloadSample (player, true, false);
                                    });
        }
        missing.reset();
        setLoadedBit (currentBankId, false);
        setLoadedBit (id, true);
    }

    loading = false;
    selector.setSelectedId (id, false);
    currentBankId = id;
    setModified (false);
    rebuildList (false);
}

//==============================================================================
stuff::Uri BankBoxModel::getBanksUri() const
{
    auto* collection = const_cast<pipes::Input<CollectionPort>&> (collectionInput).getPointer();
    return collection != nullptr ? collection->getSampleBanksUri() : stuff::Uri();
}

tracks_db::SampleTracks* BankBoxModel::createBank (const juce::String& name)
{
    tracks::CreateSampleBankCommand command (getBanksUri(), name);
    if (! lube::succeeded (command.execute().get()))
        return nullptr;
    auto node = stuff::RepositoryRegistry::getNode (command.getCreatedUri());
    if (node == nullptr)
        return nullptr;
    currentBankId = (int) node->getId().get();
    return dynamic_cast<tracks_db::SampleTracks*> (node->getRows().get());
}

tracks_db::SampleTrack* BankBoxModel::addSampleToBank (tracks_db::SampleTracks& bank, tracks::Track& collectionTrack, int padIndex)
{
    const auto result = bank.insertRow (&collectionTrack, true);
    if (! result.accepted)
        return nullptr;
    auto* sample = dynamic_cast<tracks_db::SampleTrack*> (bank.getRowById (result.rowId).get());
    if (sample != nullptr)
        pendingPads[sample] = padIndex + 1;
    return sample;
}

void BankBoxModel::storePadSettings (tracks_db::SampleTrack& sample, SamplePlayer& player)
{
    const int warp = player.getSyncState() ? player.getPitchMode() : 2;
    const auto& held = sample.getValue (lube::Id (prop::warpMode));
    if (warp == 2 || ! held.isDefined() || (int) held.getNumeric() != warp)
        sample.setValue (lube::Id (prop::warpMode), lube::Value::of<tracks::WarpModeType> (warp));
    sample.setValue (lube::Id (prop::rollingFrequency), lube::Value::of<tracks::RollingFrequencyType> (player.getLoopSize()));
    sample.setValue (lube::Id (prop::playbackMode), lube::Value::of<tracks::PlaybackModeType> (player.getPlayMode()));
}

void BankBoxModel::storePad (tracks_db::SampleTracks& bank, int i)
{
    const int n = i + 1;
    auto* player = pad (i);
    if (player == nullptr)
        return;
    auto* old = bank.findByPadIndex (n);
    const auto resetOld = [this, old]
    {
        if (old != nullptr && pendingPads.find (old) == pendingPads.end())
            pendingPads[old] = 0;
    };
    auto track = player->getTrack();
    if (track == nullptr)
    {
        resetOld();
        return;
    }
    if (auto* own = dynamic_cast<tracks_db::SampleTrack*> (track.get());
        own != nullptr && bank.getRowById (own->getId()).get() == own)
    {
        if (own != old)
        {
            resetOld();
            pendingPads[own] = n;
        }
        storePadSettings (*own, *player);
        return;
    }
    resetOld();
    if (auto* capture = dynamic_cast<MemoryTrack*> (track.get()); capture != nullptr && writtenCaptures.count (capture) > 0)
    {
        // A capture's source is the deck's whole track: the bank takes the
        // capture as the file "Save to disk" wrote, or leaves the pad out.
        const auto why = captureLeftOut (*capture);
        if (why.isNotEmpty())
        {
            padsLeftOut.add (TRANS ("Pad <pad> was left out of the bank. <reason>").replace ("<pad>", juce::String (n)).replace ("<reason>", why));
            return;
        }
    }
    auto* source = track->getSourceTrack();
    if (source == nullptr)
        return;
    if (auto* added = addSampleToBank (bank, *source, i))
    {
        storePadSettings (*added, *player);
        player->replaceLoadedTrack (core::Ref<tracks::Track> (added));
    }
}

juce::String BankBoxModel::captureLeftOut (MemoryTrack& capture) const
{
    const auto written = writtenCaptures.find (&capture);
    if (written != writtenCaptures.end() && written->second.isNotEmpty())
        return written->second;
    if (! capture.isSaved())
        return capture.hasSampleMemory() ? TRANS ("Its capture could not be written.") : TRANS ("Its capture holds no sound to write.");
    auto* source = capture.getSourceTrack();
    if (source == nullptr || source->getFilePath() != capture.getOutputFile().getFullPathName())
        return TRANS ("Its capture was written to \"<file>\", but the collection could not take the file in.")
            .replace ("<file>", capture.getOutputFile().getFullPathName());
    return {};
}

bool BankBoxModel::saveCaptures (int bankId)
{
    std::vector<std::pair<core::Ref<MemoryTrack>, SamplePlayer*>> unsaved;
    for (int i = 0; i < numPads; ++i)
        if (auto* player = pad (i))
        {
            auto track = player->getTrack();
            if (auto* capture = dynamic_cast<MemoryTrack*> (track.get()); capture != nullptr && ! capture->isSaved()
                                                                           && writtenCaptures.count (capture) == 0)
                unsaved.emplace_back (core::Ref<MemoryTrack> (capture), player);
        }
    if (unsaved.empty())
        return false;
    saving = true;
    // A save whose disk answers at once tells its end before saveToDisk
    // returns: each is counted before it starts, and the starting itself
    // holds one count, so that the bank is saved once, after the last.
    ++capturesWriting;
    for (auto& [capture, player] : unsaved)
    {
        auto* key = capture.get();
        writtenCaptures[key] = {};
        if (! capture->hasSampleMemory())
        {
            writtenCaptures[key] = TRANS ("Its capture holds no sound to write.");
            continue;
        }
        const std::weak_ptr<int> alive = lifetime;
        ++capturesWriting;
        const bool started = capture->saveToDisk (SamplePadComponent::samplesFolderOf (*player), [this, alive, key, bankId] (const juce::String& error)
        {
            if (alive.expired())
                return;
            writtenCaptures[key] = error;
            if (--capturesWriting > 0)
                return;
            // Every capture ended: the bank is saved with what was written.
            saving = false;
            saveBank (bankId);
        });
        if (! started)
        {
            --capturesWriting;
            writtenCaptures[key] = TRANS ("Its capture could not be written.");
        }
    }
    if (--capturesWriting > 0)
        return true;
    // Every capture ended already: the bank is saved now.
    saving = false;
    return false;
}

void BankBoxModel::saveBank (int id)
{
    // The captures are written first, away from the message thread; the
    // bank follows when they all ended.
    if (capturesWriting > 0 || saveCaptures (id))
        return;
    const juce::ScopedValueSetter<bool> savingNow (saving, true);
    tracks_db::SampleTracks* rows = nullptr;
    if (isNewBankId (id))
    {
        rows = createBank (getNewBankName (id));
        if (rows != nullptr)
        {
            selector.setSelectedId (currentBankId, true);
            setLoadedBit (currentBankId, true);
        }
    }
    else
    {
        rows = findBankRows (id);
    }
    if (controlBar != nullptr)
        controlBar->setBankMode (0);
    if (rows == nullptr)
    {
        writtenCaptures.clear();
        return;
    }

    watchRows (nullptr);
    pendingPads.clear();
    padsLeftOut.clear();
    for (int i = 0; i < numPads; ++i)
        storePad (*rows, i);
    writtenCaptures.clear();
    for (auto& [sample, padNumber] : pendingPads)
        sample->setValue (lube::Id (prop::padIndex), lube::Value::of<tracks::SamplePadIndexType> (padNumber));
    pendingPads.clear();
    watchRows (rows);
    // A pad left out still differs from the bank: the save button stays.
    setModified (! padsLeftOut.isEmpty());
    rebuildList (false);
    if (padsLeftOut.isEmpty())
        return;
    const auto title = TRANS ("Save Sample Bank");
    const auto message = padsLeftOut.joinIntoString ("\n\n");
    padsLeftOut.clear();
    juce::Logger::writeToLog (title + ": " + message);
    if (auto& alert = UiBehaviour::current().showSaveAlert)
        alert (title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

//==============================================================================
void BankBoxModel::portsChanged()
{
    if (banksNode != nullptr)
        banksNode->removeListener (this);
    watchRows (nullptr);
    banksNode = nullptr;
    auto collection = collectionInput.getReference();
    auto root = collection != nullptr ? collection->getRootNode() : nullptr;
    banksNode = root != nullptr ? root->findChild ("SampleBanks") : nullptr;
    if (banksNode == nullptr)
    {
        selector.clear (false);
        return;
    }
    banksNode->addListener (this);
    currentBankId = newSampleBank;
    selector.setSelectedId (newSampleBank, false);
    setModified (false);
    rebuildList (true);
}

void BankBoxModel::selectedOptionChanged (maquillage::StylableImageButtonComponent* button)
{
    if (button != &selector)
        return;
    const int id = selector.getSelectedId();
    if (id != 0 && id != currentBankId)
        selectBank (id);
}

void BankBoxModel::buttonClicked (juce::Button* button)
{
    if (button == saveButton)
        saveBank (selector.getSelectedId() == cancelChanges ? currentBankId : selector.getSelectedId());
}

void BankBoxModel::childrenChanged (stuff::Node* node)
{
    if (node != banksNode.get())
        return;
    if (! isNewBankId (currentBankId) && findBankNode (currentBankId) == nullptr)
        selectBank (newSampleBank);
    rebuildList (true);
}

void BankBoxModel::childRenamed (stuff::Node*, const juce::String&) { rebuildList (true); }

bool BankBoxModel::isBankSampleArriving (SamplePlayer* player) const
{
    // A pad's file opens when its disk answers, after the bank was chosen:
    // the sample, the settings it brings and the old sample's going are the
    // bank's, no change of it.
    const int index = padIndexOf (player);
    return player != nullptr && watchedRows != nullptr && index >= 0 && player->getTrackBeingLoaded() != nullptr
           && player->getTrackBeingLoaded() == watchedRows->findByPadIndex (index + 1);
}

void BankBoxModel::sampleChanged (SamplePlayer* player)
{
    if (loading || restoring || saving || isBankSampleArriving (player))
        return;
    const int index = padIndexOf (player);
    if (index < 0)
        return;
    if (watchedRows != nullptr && player->getTrack() == nullptr && watchedRows->findByPadIndex (index + 1) == nullptr)
        return;
    setModified (true);
    rebuildList (false);
}

void BankBoxModel::padSettingChanged (SamplePlayer* player)
{
    if (player == nullptr || player->getTrack() == nullptr || restoring || loading || saving || padIndexOf (player) < 0
        || isBankSampleArriving (player))
        return;
    setModified (true);
    rebuildList (false);
}

void BankBoxModel::pitchModeChanged (SamplePlayer* player, int) { padSettingChanged (player); }
void BankBoxModel::playModeChanged (SamplePlayer* player, int) { padSettingChanged (player); }
void BankBoxModel::syncChanged (SamplePlayer* player, bool) { padSettingChanged (player); }
void BankBoxModel::loopSizeChanged (SamplePlayer* player, int) { padSettingChanged (player); }

void BankBoxModel::rowsRemoved (stuff::Rows* rows, const lube::IdSelection&)
{
    if (rows != watchedRows || modified)
        return;
    const juce::ScopedValueSetter<bool> restoringNow (restoring, true);
    for (int n = 1; n <= numPads; ++n)
        if (watchedRows->findByPadIndex (n) == nullptr)
            if (auto* player = pad (n - 1))
                player->unloadSample (player, true, false);
}

void BankBoxModel::rowChanged (stuff::Rows* rows, stuff::Row* row, lube::Id column)
{
    if (rows != watchedRows || saving || row == nullptr)
        return;
    auto* sample = dynamic_cast<tracks_db::SampleTrack*> (row);
    if (sample == nullptr)
        return;
    const juce::ScopedValueSetter<bool> restoringNow (restoring, true);
    const int m = storedPad (*sample);
    auto* onPad = m >= 1 && m <= numPads ? pad (m - 1) : nullptr;
    if (column == lube::Id (prop::padIndex))
    {
        for (int p = 0; p < numPads; ++p)
            if (auto* player = pad (p); player != nullptr && player->getTrack().get() == sample)
                player->unloadSample (player, true, false);
        if (onPad != nullptr)
            onPad->loadTrack (onPad, core::Ref<tracks::Track> (sample), true);
    }
    else if (onPad != nullptr && column == lube::Id (prop::warpMode))
    {
        const int warp = (int) sample->getValue (column).getNumeric();
        if (warp != 2)
            onPad->setPitchMode (warp);
        onPad->setSync (warp != 2);
    }
    else if (onPad != nullptr && column == lube::Id (prop::rollingFrequency))
        onPad->setLoopSize ((int) sample->getValue (column).getNumeric());
    else if (onPad != nullptr && column == lube::Id (prop::playbackMode))
        onPad->setPlayMode ((int) sample->getValue (column).getNumeric());
}
} // namespace druvo
