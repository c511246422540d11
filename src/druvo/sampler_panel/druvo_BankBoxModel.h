#pragma once

// The sample-bank list of one sampler: the model behind the bank selector and
// the save button of the sampler's control bar. It lists the collection's
// sample banks, loads the chosen bank's samples onto the sampler's eight
// pads, notices when the pads no longer match the bank (the bank is then
// modified: the skin shows the save button and the list marks the bank with
// a star) and, on save, writes the pads back into the bank: pad positions,
// pitch mode and sync, rolling frequency and playback mode, copying samples
// that are not in the bank yet into it. A capture not saved yet is first
// written into the samples folder as "Save to disk" writes it; one that
// cannot be leaves its pad out of the bank, and one box says which pads and
// why. Message thread only.

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/sampler/druvo_SamplePlayerListener.h>

#include <maquillage/maquillage_StylableImageButtonComponent.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_Rows.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace tracks
{
class Track;
}
namespace tracks_db
{
class SampleTracks;
class SampleTrack;
}

namespace druvo
{
class MemoryTrack;
class SamplePlayer;
class SamplerControlComponent;

class BankBoxModel : public SamplePlayerListener,
                     public stuff::NodeListener,
                     public pipes::PortHolder,
                     public maquillage::StylableImageButtonComponent::Listener,
                     public juce::Button::Listener,
                     public stuff::RowsListener,
                     public virtual juce::AsyncUpdater
{
public:
    enum BankIds
    {
        cancelChanges = 0xffff,
        newSampleBank = 0xfffe,
        newHotBank = 0xfff8,
        newHotSlicingBank = 0xfffd,
        newHotChromaticBank = 0xfffc
    };
    static constexpr int numPads = 8;

    /** The sampler's pad 0 to 7, or null. */
    using PadLookup = std::function<SamplePlayer* (int pad)>;

    /** Sampler mark 1 for the first sampler, 2 for the second; the pads are
        the sampler's sample players. The control bar may be null (no bank
        mode is passed on then). */
    BankBoxModel (maquillage::StylableImageButtonComponent& selector, juce::Button* saveButton, juce::uint8 samplerMark,
                  SamplerControlComponent* controlBar, PadLookup pads);
    ~BankBoxModel() override;

    void setModified (bool modified);
    bool isModified() const noexcept { return modified; }
    static juce::String getNewBankName (int id);
    void rebuildList (bool notify);
    tracks_db::SampleTracks* findBankRows (int id) const;
    void selectBank (int id);
    void saveBank (int id);
    stuff::Uri getBanksUri() const;
    tracks_db::SampleTracks* createBank (const juce::String& name);
    tracks_db::SampleTrack* addSampleToBank (tracks_db::SampleTracks& bank, tracks::Track& collectionTrack, int padIndex);
    void storePadSettings (tracks_db::SampleTrack& sample, SamplePlayer& pad);

    int getCurrentBankId() const noexcept { return currentBankId; }
    int getSamplerIndex() const noexcept { return samplerIndex; }

    // Notifications
    juce::String getPortHolderName() const override { return "BankBoxModel"; }
    void portsChanged() override;
    void selectedOptionChanged (maquillage::StylableImageButtonComponent* button) override;
    void buttonClicked (juce::Button* button) override;
    void childrenChanged (stuff::Node* node) override;
    void childRenamed (stuff::Node* child, const juce::String& newName) override;
    void sampleChanged (SamplePlayer* pad) override;
    void pitchModeChanged (SamplePlayer* pad, int mode) override;
    void playModeChanged (SamplePlayer* pad, int mode) override;
    void syncChanged (SamplePlayer* pad, bool on) override;
    void loopSizeChanged (SamplePlayer* pad, int size) override;
    void rowsChanged (stuff::Rows*) override {}
    void rowsRemoved (stuff::Rows* rows, const lube::IdSelection& ids) override;
    void rowChanged (stuff::Rows* rows, stuff::Row* row, lube::Id column) override;

    void playPositionChanged (SamplePlayer*, double) override {}
    void playbackStateChanged (SamplePlayer*, int, bool) override {}
    void pitchChanged (SamplePlayer*, float, double) override {}
    void loopSwitchedOn (SamplePlayer*) override {}
    void loopSwitchedOff (SamplePlayer*) override {}
    void activeLoopChanged (SamplePlayer*, LoopRange) override {}
    void tempoChanged (SamplePlayer*, double) override {}

private:
    SamplePlayer* pad (int index) const;
    core::Ref<stuff::Node> findBankNode (int id) const;
    int padIndexOf (const SamplePlayer* player) const;
    /** Whether the pad is taking the chosen bank's own sample for it now. */
    bool isBankSampleArriving (SamplePlayer* player) const;
    void padSettingChanged (SamplePlayer* pad);
    void watchRows (tracks_db::SampleTracks* rows);
    void setLoadedBit (int bankId, bool on);
    void storePad (tracks_db::SampleTracks& bank, int padIndex);
    /** Writes the pads' captures not saved yet as "Save to disk" does, away
        from the message thread; true when some are being written (the bank
        is saved once they all ended). */
    bool saveCaptures (int bankId);
    /** Empty when the capture is now its file's row, else why the pad is left out. */
    juce::String captureLeftOut (MemoryTrack& capture) const;
    static bool isNewBankId (int id) noexcept { return id == newSampleBank || id == newHotSlicingBank || id == newHotChromaticBank; }

    pipes::Input<CollectionPort> collectionInput;
    core::Ref<stuff::Node> banksNode;
    maquillage::StylableImageButtonComponent& selector;
    juce::Button* saveButton;
    const juce::uint8 samplerMark;
    const int samplerIndex;
    int currentBankId = newSampleBank;
    bool loading = false, restoring = false, saving = false, modified = false;
    std::map<tracks_db::SampleTrack*, int> pendingPads;
    // The captures of the bank save under way, with why each was not written (empty: written).
    std::map<MemoryTrack*, juce::String> writtenCaptures;
    int capturesWriting = 0;
    std::shared_ptr<int> lifetime = std::make_shared<int> (0);
    juce::StringArray padsLeftOut; // one line per pad a save could not store
    SamplerControlComponent* controlBar;
    PadLookup lookup;
    tracks_db::SampleTracks* watchedRows = nullptr;
    core::Ref<stuff::Rows> watchedRowsRef;

    JUCE_DECLARE_NON_COPYABLE (BankBoxModel)
};
} // namespace druvo
