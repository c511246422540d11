#include <druvo/controllers/druvo_CdjPlayer.h>
#include <druvo/widgets/druvo_BuiltInMedia.h>

#include <cmath>

namespace druvo
{
using namespace cdj;

//==============================================================================
// Listener

CdjHIDHardBase::~CdjHIDHardBase()
{
    deleteDevices();
}

void CdjHIDHardBase::deleteDevices()
{
    for (;;)
    {
        std::unique_ptr<CdjPlayerDevice> d;
        {
            const std::lock_guard<std::mutex> l (listLock);
            if (devices.empty())
                break;
            d = std::move (devices.front());
            devices.erase (devices.begin());
        }
        d.reset();
    }
}

bool CdjHIDHardBase::deviceArrived (hid_control::HID::Device& device)
{
    const auto path = device.getPath().toLowerCase();
    {
        const std::lock_guard<std::mutex> l (listLock);
        for (auto& d : devices)
            if (d->getPath() == path)
                return false;
    }
    auto made = makeDevice (path, device.getInfo().outputReportLength == longReportBytes);
    const std::lock_guard<std::mutex> l (listLock);
    devices.push_back (std::move (made));
    return true;
}

void CdjHIDHardBase::deviceRemoved (hid_control::HID::Device& device)
{
    const auto path = device.getPath().toLowerCase();
    std::unique_ptr<CdjPlayerDevice> gone;
    {
        const std::lock_guard<std::mutex> l (listLock);
        for (auto it = devices.begin(); it != devices.end(); ++it)
            if ((*it)->getPath() == path)
            {
                gone = std::move (*it);
                devices.erase (it);
                break;
            }
    }
    gone.reset(); // releases the deck, then closes the HID device
}

void CdjHIDHardBase::reportReceived (hid_control::HID::Device& device, const juce::uint8* bytes, int count)
{
    const auto path = device.getPath().toLowerCase();
    const std::lock_guard<std::mutex> l (listLock);
    for (auto& d : devices)
        if (d->getPath() == path)
        {
            d->handOver (bytes, count);
            return;
        }
}

int CdjHIDHardBase::getNumDevices() const
{
    const std::lock_guard<std::mutex> l (listLock);
    return (int) devices.size();
}

CdjPlayerDevice* CdjHIDHardBase::getDeviceObject (int index) const
{
    const std::lock_guard<std::mutex> l (listLock);
    return juce::isPositiveAndBelow (index, (int) devices.size()) ? devices[(size_t) index].get() : nullptr;
}

//==============================================================================
// Device object

CdjPlayerDevice::CdjPlayerDevice (CdjPlayerModel m, const juce::String& p, bool isExtended)
    : model (m), path (p.toLowerCase()), extended (isExtended)
{
    marksReport[1] = 20;
    marksReport[3] = 0x11;
    marksReport[5] = 0x80;
    twoLines[1] = 7;
    if (model == CdjPlayerModel::cdj850 || model == CdjPlayerModel::cdj350)
        status.setD (0, true);
    committer = std::make_unique<CdjDeviceCommitter> (*this);
    if (model == CdjPlayerModel::cdj850)
        lineDisplay = std::make_unique<Cdj850LineDisplay> (*this);
    else if (model == CdjPlayerModel::cdj400)
        textDisplay = std::make_unique<Cdj400TextDisplay> (*this);
    else if (model == CdjPlayerModel::cdj350)
        twoLineDisplay = std::make_unique<Cdj350TwoLineDisplay> (*this);
}

void CdjPlayerDevice::createParts (std::unique_ptr<CdjHIDSoft> s)
{
    soft = std::move (s);
    init = std::make_unique<CdjInitStateMachine> (*this);
    // These two start their dialogue as soon as they are there.
    if (model == CdjPlayerModel::cdj400 || model == CdjPlayerModel::cdj350)
        init->start();
}

const char* CdjPlayerDevice::getModelName() const noexcept
{
    switch (model)
    {
        case CdjPlayerModel::cdj2000Nexus: return "CDJ-2000nexus";
        case CdjPlayerModel::cdj2000: return "CDJ-2000";
        case CdjPlayerModel::cdj900: return "CDJ-900";
        case CdjPlayerModel::cdj850: return "CDJ-850";
        case CdjPlayerModel::cdj400: return "CDJ-400";
        case CdjPlayerModel::cdj350: return "CDJ-350";
    }
    return "CDJ";
}

CdjPlayerDevice::~CdjPlayerDevice()
{
    // The deck goes first: no feedback, no timer, slot freed.
    soft->releaseDeck();
    // Nothing decoded any more.
    closing.store (true);
    cancelPendingUpdate();
    init->shutDown();
    // The player's displays and lights are cleared...
    sendReset();
    // ...and written before the HID device closes (its reader has ended then).
    hid_control::HID::DeviceManager::getInstance().removeDevice (path);
    // 5., 6.
    committer->cancelPendingUpdate();
    committer.reset();
    if (lineDisplay != nullptr)
        lineDisplay->stop();
    if (textDisplay != nullptr)
        textDisplay->stop();
    if (twoLineDisplay != nullptr)
        twoLineDisplay->stop();
    init.reset();
    lineDisplay.reset();
    textDisplay.reset();
    twoLineDisplay.reset();
    soft.reset();
}

void CdjPlayerDevice::handOver (const juce::uint8* bytes, int count)
{
    if (closing.load())
        return;
    if (bytes == nullptr)
        count = 0;
    const bool isShort = count < inputBytes;
    // The nexus ignores a short report; the other models read the missing
    // bytes as zeros (never past the count).
    if (isShort && (model == CdjPlayerModel::cdj2000Nexus || count <= 0))
    {
        if (! shortReportLogged.exchange (true))
            juce::Logger::writeToLog (juce::String (getModelName()) + " " + path + ": ignored an input report of "
                                      + juce::String (count) + " bytes (fewer than " + juce::String (inputBytes) + ")");
        return;
    }
    if (isShort && ! shortReportLogged.exchange (true))
        juce::Logger::writeToLog (juce::String (getModelName()) + " " + path + ": an input report of " + juce::String (count)
                                  + " bytes (fewer than " + juce::String (inputBytes) + "); the missing bytes read as 0");
    {
        const std::lock_guard<std::mutex> l (reportLock);
        incoming.fill (0);
        std::memcpy (incoming.data(), bytes, (size_t) juce::jmin (count, inputBytes));
        // The CDJ-400 and CDJ-350 compare their first report with zeros:
        // what it holds reaches their dialogue.
        if (! started.load() && model != CdjPlayerModel::cdj400 && model != CdjPlayerModel::cdj350)
        {
            startDialogue.store (true);
            previous = incoming;
        }
        current = incoming;
        started.store (true);
    }
    triggerAsyncUpdate();
}

void CdjPlayerDevice::handleAsyncUpdate()
{
    decode();
}

void CdjPlayerDevice::decode()
{
    if (closing.load())
        return;
    if (startDialogue.exchange (false))
        init->start();
    InputReport now, before;
    {
        const std::lock_guard<std::mutex> l (reportLock);
        now = current;
        before = previous;
    }
    if (now == before)
        return;

    if (init->getState() != 3)
    {
        init->input (now, before);
    }
    else
    {
        decodeControls (now, before);
    }
    const std::lock_guard<std::mutex> l (reportLock);
    previous = now;
}

namespace
{
/** One button or switch of a model's input table. */
struct CdjButtonRow
{
    bool inWordA;
    int bit;
    bool gated; // read only while word B bit 23 is set
    void (*call) (CdjHIDSoft&, bool);
};

#define TANDRO_CDJ_ROW(a, bit, gated, expr) { a, bit, gated, [] (CdjHIDSoft& s, bool p) { expr; } }
// Word A is read alike on the three models, but for the CDJ-900's missing
// tempo reset button (A26).
const CdjButtonRow wordARowsToA25[] = {
    TANDRO_CDJ_ROW (true, 2, false, s.trackStart (p)), TANDRO_CDJ_ROW (true, 4, false, s.searchBackward (p)),
    TANDRO_CDJ_ROW (true, 5, false, s.searchForward (p)), TANDRO_CDJ_ROW (true, 6, false, s.cue (p)),
    TANDRO_CDJ_ROW (true, 7, false, s.play (p)), TANDRO_CDJ_ROW (true, 13, false, s.reloop (p)),
    TANDRO_CDJ_ROW (true, 14, false, s.loopOut (p)), TANDRO_CDJ_ROW (true, 15, false, s.loopIn (p)),
    TANDRO_CDJ_ROW (true, 19, false, s.timeMode (p)), TANDRO_CDJ_ROW (true, 20, false, s.locatorDelete (p)),
    TANDRO_CDJ_ROW (true, 21, false, s.locatorPrevious (p)), TANDRO_CDJ_ROW (true, 22, false, s.locatorNext (p)),
    TANDRO_CDJ_ROW (true, 23, false, s.locatorMemory (p)), TANDRO_CDJ_ROW (true, 25, false, s.vinylMode (p)),
};
const CdjButtonRow tempoResetRow[] = { TANDRO_CDJ_ROW (true, 26, false, s.tempoReset (p)) };
const CdjButtonRow wordARowsFromA27[] = {
    TANDRO_CDJ_ROW (true, 27, false, s.pitchMode (p)), TANDRO_CDJ_ROW (true, 28, false, s.tempoRange (p)),
    TANDRO_CDJ_ROW (true, 29, true, s.browseLoad (p)), TANDRO_CDJ_ROW (true, 30, true, s.browseBack (p)),
};
const CdjButtonRow nexusWordBRows[] = {
    TANDRO_CDJ_ROW (false, 8, false, s.hotCueMode (p)), TANDRO_CDJ_ROW (false, 13, false, s.hotCue (3, p)),
    TANDRO_CDJ_ROW (false, 14, false, s.hotCue (2, p)), TANDRO_CDJ_ROW (false, 15, false, s.hotCue (1, p)),
    TANDRO_CDJ_ROW (false, 16, false, s.prepare (p)), TANDRO_CDJ_ROW (false, 17, false, s.slip (p)),
    TANDRO_CDJ_ROW (false, 18, false, s.sync (p)), TANDRO_CDJ_ROW (false, 19, false, s.master (p)),
    TANDRO_CDJ_ROW (false, 20, false, s.quantize (p)), TANDRO_CDJ_ROW (false, 21, false, s.stripMode (p)),
    TANDRO_CDJ_ROW (false, 24, false, s.reverseSwitch (p)),
};
const CdjButtonRow cdj2000WordBRows[] = {
    TANDRO_CDJ_ROW (false, 6, false, s.autoLoopButton (0, p)), TANDRO_CDJ_ROW (false, 8, false, s.hotCueMode (p)),
    TANDRO_CDJ_ROW (false, 13, false, s.hotCue (3, p)), TANDRO_CDJ_ROW (false, 14, false, s.hotCue (2, p)),
    TANDRO_CDJ_ROW (false, 15, false, s.hotCue (1, p)), TANDRO_CDJ_ROW (false, 16, false, s.prepare (p)),
    TANDRO_CDJ_ROW (false, 24, false, s.reverseSwitch (p)),
};
const CdjButtonRow cdj900WordBRows[] = {
    TANDRO_CDJ_ROW (false, 3, false, s.autoLoopButton (0, p)), TANDRO_CDJ_ROW (false, 4, false, s.autoLoopButton (1, p)),
    TANDRO_CDJ_ROW (false, 5, false, s.autoLoopButton (2, p)), TANDRO_CDJ_ROW (false, 6, false, s.autoLoopButton (3, p)),
    TANDRO_CDJ_ROW (false, 7, false, s.autoLoopButton (4, p)), TANDRO_CDJ_ROW (false, 16, false, s.prepare (p)),
    TANDRO_CDJ_ROW (false, 17, false, s.slip (p)), TANDRO_CDJ_ROW (false, 24, false, s.reverseSwitch (p)),
};
const CdjButtonRow cdj850WordBRows[] = {
    TANDRO_CDJ_ROW (false, 3, false, s.autoLoopButton (0, p)), TANDRO_CDJ_ROW (false, 4, false, s.autoLoopButton (1, p)),
    TANDRO_CDJ_ROW (false, 5, false, s.autoLoopButton (2, p)), TANDRO_CDJ_ROW (false, 6, false, s.autoLoopButton (3, p)),
    TANDRO_CDJ_ROW (false, 7, false, s.autoLoopButton (4, p)), TANDRO_CDJ_ROW (false, 16, false, s.prepare (p)),
    TANDRO_CDJ_ROW (false, 24, false, s.reverseSwitch (p)),
};
const CdjButtonRow ungatedBrowseRows[] = {
    TANDRO_CDJ_ROW (true, 27, false, s.pitchMode (p)), TANDRO_CDJ_ROW (true, 28, false, s.tempoRange (p)),
    TANDRO_CDJ_ROW (true, 29, false, s.browseLoad (p)), TANDRO_CDJ_ROW (true, 30, false, s.browseBack (p)),
};
// The CDJ-400 and CDJ-350 (A18, their display mode button, is the device's own).
const CdjButtonRow smallWordARows[] = {
    TANDRO_CDJ_ROW (true, 2, false, s.trackStart (p)), TANDRO_CDJ_ROW (true, 4, false, s.searchBackward (p)),
    TANDRO_CDJ_ROW (true, 5, false, s.searchForward (p)), TANDRO_CDJ_ROW (true, 6, false, s.cue (p)),
    TANDRO_CDJ_ROW (true, 7, false, s.play (p)), TANDRO_CDJ_ROW (true, 10, false, s.loopHalve (p)),
    TANDRO_CDJ_ROW (true, 11, false, s.loopDouble (p)), TANDRO_CDJ_ROW (true, 13, false, s.reloop (p)),
    TANDRO_CDJ_ROW (true, 14, false, s.loopOut (p)), TANDRO_CDJ_ROW (true, 15, false, s.loopIn (p)),
    TANDRO_CDJ_ROW (true, 19, false, s.timeMode (p)),
};
const CdjButtonRow cdj400MiddleRows[] = {
    TANDRO_CDJ_ROW (true, 22, false, s.hotCueMode (p)), TANDRO_CDJ_ROW (true, 23, false, s.slip (p)),
    TANDRO_CDJ_ROW (true, 25, false, s.vinylMode (p)),
};
const CdjButtonRow cdj350MiddleRows[] = { TANDRO_CDJ_ROW (true, 25, false, s.vinylMode (p)) };
const CdjButtonRow cdj400WordBRows[] = {
    TANDRO_CDJ_ROW (false, 16, false, s.hotCue (1, p)), TANDRO_CDJ_ROW (false, 17, false, s.hotCue (2, p)),
    TANDRO_CDJ_ROW (false, 18, false, s.hotCue (3, p)), TANDRO_CDJ_ROW (false, 19, false, s.hotCue (4, p)),
    TANDRO_CDJ_ROW (false, 24, false, s.reverseSwitch (p)),
};
const CdjButtonRow cdj350WordBRows[] = { TANDRO_CDJ_ROW (false, 21, false, s.match (p)) };
#undef TANDRO_CDJ_ROW

struct CdjRowSpan
{
    const CdjButtonRow* rows = nullptr;
    size_t count = 0;
};
template <size_t N>
constexpr CdjRowSpan spanOf (const CdjButtonRow (&rows)[N]) { return { rows, N }; }

/** A model's input table, in the order its rows are examined. */
std::array<CdjRowSpan, 4> inputTableOf (CdjPlayerModel model)
{
    switch (model)
    {
        case CdjPlayerModel::cdj2000Nexus:
            return { spanOf (wordARowsToA25), spanOf (tempoResetRow), spanOf (wordARowsFromA27), spanOf (nexusWordBRows) };
        case CdjPlayerModel::cdj2000:
            return { spanOf (wordARowsToA25), spanOf (tempoResetRow), spanOf (wordARowsFromA27), spanOf (cdj2000WordBRows) };
        case CdjPlayerModel::cdj900:
            break;
        case CdjPlayerModel::cdj850:
            return { spanOf (wordARowsToA25), CdjRowSpan(), spanOf (ungatedBrowseRows), spanOf (cdj850WordBRows) };
        case CdjPlayerModel::cdj400:
            return { spanOf (smallWordARows), spanOf (cdj400MiddleRows), spanOf (ungatedBrowseRows), spanOf (cdj400WordBRows) };
        case CdjPlayerModel::cdj350:
            return { spanOf (smallWordARows), spanOf (cdj350MiddleRows), spanOf (ungatedBrowseRows), spanOf (cdj350WordBRows) };
    }
    return { spanOf (wordARowsToA25), CdjRowSpan(), spanOf (wordARowsFromA27), spanOf (cdj900WordBRows) };
}
} // namespace

void CdjPlayerDevice::decodeSmallModelExtras (const InputReport& now, const InputReport& before, bool& selectorTaken)
{
    const bool modePressed = bitA (now, 18) && ! bitA (before, 18);
    const bool turned = u16 (now, 11) != u16 (before, 11);
    if (textDisplay != nullptr)
    {
        bool playing = false;
        for (int bit : { 2, 4, 5, 6, 7, 10, 11, 13, 14, 15 })
            playing = playing || bitA (now, bit) != bitA (before, bit);
        if (playing && textDisplay->getMode() == 0)
            textDisplay->setMode (1);
        if (modePressed)
            textDisplay->setMode (textDisplay->getMode() % 3 + 1);
        if (turned)
            textDisplay->setModeQuietly (0);
        return;
    }
    if (twoLineDisplay == nullptr)
        return;
    if (modePressed)
        twoLineDisplay->setMode (twoLineDisplay->getMode() == 0 ? 1 : 0);
    if (turned && twoLineDisplay->getMode() != 0)
    {
        // In the track display the selector picks the lower line's text.
        selectorTaken = true;
        if (smallSelectorSteps (u16 (now, 11), u16 (before, 11)) % 2 != 0)
            twoLineDisplay->setMode (twoLineDisplay->getMode() == 1 ? 2 : 1);
    }
}

void CdjPlayerDevice::decodeControls (const InputReport& now, const InputReport& before)
{
    auto& s = *soft;
    const bool small = model == CdjPlayerModel::cdj400 || model == CdjPlayerModel::cdj350;
    bool selectorTaken = false;
    if (small)
        decodeSmallModelExtras (now, before, selectorTaken);
    const bool gate = bitB (now, 23);
    for (const auto& span : inputTableOf (model))
        for (size_t i = 0; i < span.count; ++i)
        {
            const auto& row = span.rows[i];
            if (row.gated && ! gate)
                continue;
            const bool n = row.inWordA ? bitA (now, row.bit) : bitB (now, row.bit);
            const bool o = row.inWordA ? bitA (before, row.bit) : bitB (before, row.bit);
            if (n != o)
                row.call (s, n);
        }
    // The CDJ-900 and CDJ-850 share the start/brake knob and the inverted slider.
    const bool oneKnob = model == CdjPlayerModel::cdj900 || model == CdjPlayerModel::cdj850;
    const bool gated = hasGraphicDisplay (model);
    if (! small && now[9] != before[9])
    {
        if (oneKnob)
            s.startBrakeKnob (now[9] / 255.0);
        else
            s.brakeKnob (now[9] / 255.0);
    }
    if (! small && ! oneKnob && now[10] != before[10])
        s.startKnob (now[10] / 255.0);
    if ((gate || ! gated) && ! selectorTaken && u16 (now, 11) != u16 (before, 11))
        s.rotarySelector (small ? smallSelectorSteps (u16 (now, 11), u16 (before, 11))
                                : counterSteps (u16 (now, 11), u16 (before, 11)));
    if (u16 (now, 13) != u16 (before, 13))
        s.tempoSlider (oneKnob ? 1.0 - tempoSliderPosition (now) : tempoSliderPosition (now), false);
    const bool counterChanged = u16 (now, 15) != u16 (before, 15);
    if (counterChanged || bitB (now, 31) != bitB (before, 31) || bitB (now, 29) != bitB (before, 29))
    {
        const int steps = (bitB (now, 31) && counterChanged)
                              ? counterSteps (u16 (now, 15), u16 (before, 15), small ? 0xFFFF : 0x10000)
                              : 0;
        const double speed = u16 (now, 17) / 1000.0;
        s.jogWheel (steps, bitB (now, 29), bitB (now, 31), bitB (now, 30) ? speed : -speed);
    }
    const bool stripChanged = bitB (now, 26) != bitB (before, 26) || u16 (now, 19) != u16 (before, 19);
    if (model == CdjPlayerModel::cdj2000Nexus && stripChanged)
        s.needleSearchStrip (bitB (now, 26), stripPosition (now));
    else if (model == CdjPlayerModel::cdj2000 && stripChanged && bitB (now, 26))
        s.needleSearchStrip (true, stripPosition (now));

    if (model == CdjPlayerModel::cdj2000Nexus || model == CdjPlayerModel::cdj2000 || model == CdjPlayerModel::cdj850)
    {
        // The jog-touch echo follows the touch while vinyl mode shows.
        status.setC (21, (status.getC (22) || status.getC (23)) && bitB (now, 29));
        statusChanged();
    }
}

void CdjPlayerDevice::pushInitialValues()
{
    InputReport before;
    {
        const std::lock_guard<std::mutex> l (reportLock);
        before = previous;
    }
    if (model == CdjPlayerModel::cdj900 || model == CdjPlayerModel::cdj850)
    {
        soft->startBrakeKnob (before[9] / 255.0);
        soft->tempoSlider (1.0 - tempoSliderPosition (before), true);
        return;
    }
    if (model == CdjPlayerModel::cdj400 || model == CdjPlayerModel::cdj350)
    {
        soft->tempoSlider (tempoSliderPosition (before), true);
        return;
    }
    soft->reverseSwitch (bitB (before, 24));
    soft->brakeKnob (before[9] / 255.0);
    soft->startKnob (before[10] / 255.0);
    soft->tempoSlider (tempoSliderPosition (before), true);
}

//==============================================================================
// Output state

void CdjPlayerDevice::statusChanged()
{
    statusDirty = true;
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setTimeModeIndicator (bool on) { status.setC (1, on); statusChanged(); }
void CdjPlayerDevice::setLoadingLight (bool on) { status.setC (2, on); statusChanged(); }
void CdjPlayerDevice::setReloopLight (bool on) { status.setC (3, on); statusChanged(); }
void CdjPlayerDevice::setLoopOutLight (bool on) { status.setC (4, on); statusChanged(); }
void CdjPlayerDevice::setLoopInLight (bool on) { status.setC (5, on); statusChanged(); }
void CdjPlayerDevice::setCueLight (bool on) { status.setC (6, on); statusChanged(); }
void CdjPlayerDevice::setPlayLight (bool on) { status.setC (7, on); statusChanged(); }
void CdjPlayerDevice::setSlipLight (bool on)
{
    if (model != CdjPlayerModel::cdj2000) // the CDJ-2000 has no slip light
        status.setC (9, on);
    statusChanged();
}
void CdjPlayerDevice::setTempoResetLight (bool on) { status.setC (10, on); statusChanged(); }
void CdjPlayerDevice::setMasterTempoIndicator (bool on) { status.setC (15, on); statusChanged(); }
void CdjPlayerDevice::setReverseIndicator (bool on) { status.setC (20, on); statusChanged(); }
void CdjPlayerDevice::setSyncLight (bool on) { status.setD (0, on); statusChanged(); }
void CdjPlayerDevice::setMasterLight (bool on) { status.setD (1, on); statusChanged(); }
void CdjPlayerDevice::setQuantizeLight (bool on) { status.setD (2, on); statusChanged(); }
void CdjPlayerDevice::setStripModeLight (bool on) { status.setD (3, on); statusChanged(); }

void CdjPlayerDevice::setAutoLoopLight (int number, bool on)
{
    if ((model != CdjPlayerModel::cdj900 && model != CdjPlayerModel::cdj850) || number < 1 || number > 4)
        return;
    status.setC (15 + number, on);
    statusChanged();
}

void CdjPlayerDevice::setAutoLoopLight (bool on)
{
    if (model != CdjPlayerModel::cdj400 && model != CdjPlayerModel::cdj350)
        return;
    status.setD (3, on);
    statusChanged();
}

void CdjPlayerDevice::setMatchLight (bool on)
{
    if (model != CdjPlayerModel::cdj350)
        return;
    status.setD (1, on);
    statusChanged();
}

void CdjPlayerDevice::setBrowseModeLight (bool on)
{
    if (model != CdjPlayerModel::cdj350)
        return;
    status.setD (0, on);
    statusChanged();
}

void CdjPlayerDevice::setTrackModeLight (bool on)
{
    if (model != CdjPlayerModel::cdj350)
        return;
    status.setD (2, on);
    statusChanged();
}

void CdjPlayerDevice::setCueStateField (int state)
{
    if (model != CdjPlayerModel::cdj400)
        return;
    status.setD (16, (state & 1) != 0);
    status.setD (17, (state & 2) != 0);
    statusChanged();
}

void CdjPlayerDevice::setBankIndicator (int number, bool on)
{
    if (model != CdjPlayerModel::cdj900 || number < 1 || number > 2)
        return;
    status.setC (number == 2 ? 24 : 25, on);
    statusChanged();
}

void CdjPlayerDevice::setTempoRange (int range)
{
    if (range >= 0 && range <= 4)
        for (int i = 0; i < 4; ++i)
            status.setC (14 - i, i == range);
    statusChanged();
}

void CdjPlayerDevice::setVinylIndicator (int value)
{
    status.setC (22, (value & 1) != 0);
    if (model != CdjPlayerModel::cdj400) // one bit on the CDJ-400
        status.setC (23, (value & 2) != 0);
    statusChanged();
}

void CdjPlayerDevice::setLoadedIndicator (bool on)
{
    if (! hasGraphicDisplay (model) || model == CdjPlayerModel::cdj900) // C24 and C25 are the CDJ-900's bank indicators
        return;
    status.setC (24, on);
    status.setC (25, false);
    statusChanged();
}

void CdjPlayerDevice::setHotCueLight (int number, int value)
{
    if (number < 1 || number > 3)
        return;
    if (model == CdjPlayerModel::cdj400)
    {
        status.setD (number - 1, value != 0);
        statusChanged();
        return;
    }
    if (model != CdjPlayerModel::cdj2000Nexus && model != CdjPlayerModel::cdj2000)
        return;
    const int first = 26 + (3 - number) * 2; // light 3 at C26, 2 at C28, 1 at C30
    status.setC (first, (value & 1) != 0);
    status.setC (first + 1, (value & 2) != 0);
    statusChanged();
}

void CdjPlayerDevice::setPlayState (juce::uint8 state)
{
    if (model == CdjPlayerModel::cdj400)
    {
        setCueStateField (state);
        return;
    }
    status.bytes[11] = state;
    statusChanged();
}

void CdjPlayerDevice::setTime (int first, juce::uint8 m, juce::uint8 s, juce::uint8 h)
{
    status.bytes[(size_t) first] = m;
    status.bytes[(size_t) first + 1] = s;
    status.bytes[(size_t) first + 2] = h;
    status.setD (24, true);
    status.setD (31, true);
}

void CdjPlayerDevice::setElapsedTime (juce::uint8 m, juce::uint8 s, juce::uint8 h)
{
    setTime (13, m, s, h);
    statusChanged();
}

void CdjPlayerDevice::setTrackLength (juce::uint8 m, juce::uint8 s, juce::uint8 h)
{
    setTime (16, m, s, h);
    marksReport[6] = m;
    marksReport[7] = s;
    marksReport[8] = h;
    trackLengthMs = m * 60000 + s * 1000 + h * 10;
    statusChanged();
}

void CdjPlayerDevice::setTempo (double bpm)
{
    const bool whole = model == CdjPlayerModel::cdj900 || model == CdjPlayerModel::cdj850 || model == CdjPlayerModel::cdj400;
    const auto v = whole ? (juce::uint16) (juce::jlimit (0, 0xFFF, (int) std::lround (bpm)))
                                                    : encodeTempo (bpm);
    status.bytes[21] = (juce::uint8) (v & 0xFF);
    status.bytes[22] = (juce::uint8) (v >> 8);
    status.setD (29, true);
    statusChanged();
}

void CdjPlayerDevice::setPitch (double percent)
{
    const auto v = (juce::uint16) encodePitch (percent);
    status.bytes[23] = (juce::uint8) (v & 0xFF);
    status.bytes[24] = (juce::uint8) (v >> 8);
    status.setD (28, true);
    statusChanged();
}

void CdjPlayerDevice::setMessageText (const juce::String& text)
{
    if (model == CdjPlayerModel::cdj850 || model == CdjPlayerModel::cdj350)
        return; // their lines are their own reports
    const auto bytes = encodeMessageText (text);
    std::memcpy (status.bytes.data() + 25, bytes.data(), bytes.size());
    status.setD (27, true);
    statusChanged();
}

void CdjPlayerDevice::setTrackText (int slot, const juce::String& text)
{
    if (slot < 1 || slot > 4)
        return;
    if (textDisplay != nullptr)
    {
        textDisplay->setTrackText (slot, text);
        return;
    }
    if (! hasGraphicDisplay (model))
        return;
    texts[slot] = text;
    textDirty[slot] = slot <= 3;
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setTrackTempoText (double bpm)
{
    if (! hasGraphicDisplay (model))
        return;
    tempoText = juce::String (bpm, 1);
    tempoTextDirty = true;
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setBrowseLines (const std::vector<BrowseItem>& items, int selected)
{
    if (lineDisplay != nullptr)
        lineDisplay->setBrowseLines (items, selected);
}

void CdjPlayerDevice::setLineStream (int line, std::vector<juce::uint8> stream)
{
    if (! juce::isPositiveAndBelow (line, 3))
        return;
    lineStreams[(size_t) line] = std::move (stream);
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setBrowseText (const BrowseItem& item)
{
    if (textDisplay != nullptr)
        textDisplay->setBrowseText (item);
}

void CdjPlayerDevice::setBrowseItems (const BrowseItem& upper, const BrowseItem& lower)
{
    if (twoLineDisplay != nullptr)
        twoLineDisplay->setBrowseItems (upper, lower);
}

void CdjPlayerDevice::setTrackTexts (const juce::String& name, const juce::String& second, const juce::String& third)
{
    if (twoLineDisplay != nullptr)
        twoLineDisplay->setTrackTexts (name, second, third);
}

void CdjPlayerDevice::setTwoLines (const OutputReport& report)
{
    if (report == twoLines)
        return;
    twoLines = report;
    twoLinesDirty = true;
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setDisplayMode (bool trackMode)
{
    if (textDisplay != nullptr)
        textDisplay->setDisplayMode (trackMode);
    if (twoLineDisplay != nullptr)
        twoLineDisplay->setDisplayMode (trackMode);
}

void CdjPlayerDevice::setBrowseList (const std::vector<BrowseItem>& items, int selected, int deck)
{
    if (! extended)
        return;
    browseStream = browseListStream (items, selected, deck, model == CdjPlayerModel::cdj900);
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setArtwork (const juce::Image& picture)
{
    if (! extended || model == CdjPlayerModel::cdj900)
        return;
    juce::Image square (juce::Image::RGB, 80, 80, true);
    {
        juce::Graphics g (square);
        g.fillAll (juce::Colours::black);
        if (picture.isValid())
            g.drawImageWithin (picture, 0, 0, 80, 80, juce::RectanglePlacement::centred);
    }
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (1.0f);
    if (! jpeg.writeImageToStream (square, out) || out.getDataSize() < 2)
        return;
    const auto* data = static_cast<const juce::uint8*> (out.getData());
    artworkStream.assign (data, data + out.getDataSize());
    const auto length = (juce::uint16) (artworkStream.size() - 2);
    artworkStream[0] = (juce::uint8) (length & 0xFF);
    artworkStream[1] = (juce::uint8) (length >> 8);
    committer->triggerAsyncUpdate();
}

int CdjPlayerDevice::columnOf (double ms, int scale) const
{
    // A track of no length has no columns: markers stay off the bar.
    if (ms < 0 || trackLengthMs <= 0)
        return -1;
    return (int) std::floor (ms * scale / (double) trackLengthMs);
}

void CdjPlayerDevice::setPositionBar (const std::vector<juce::uint8>* columns, bool markers, bool slipMode)
{
    if (! extended)
        return;
    if (columns != nullptr)
        barColumns = *columns;
    else
        barColumns.reset();
    // Only the nexus hides the markers or colours the bar for slip.
    const bool nexus = model == CdjPlayerModel::cdj2000Nexus;
    showMarkers = markers || ! nexus;
    slipModeBar = slipMode && nexus;
    encodePositionBar();
}

void CdjPlayerDevice::setCueMarker (double ms)
{
    const int column = columnOf (ms, 399);
    if (column == cueColumn)
        return;
    cueColumn = column;
    if (extended && showMarkers)
        encodePositionBar();
}

void CdjPlayerDevice::setSlipMarker (double ms)
{
    const int column = columnOf (ms, 399);
    if (column == slipColumn)
        return;
    slipColumn = column;
    if (extended)
        encodePositionBar();
}

void CdjPlayerDevice::setLoopMarks (double startMs, double lengthMs, bool on)
{
    if (lengthMs < 0 || lengthMs > 100000000.0)
        lengthMs = 0;
    int start = -1, length = 0;
    if (trackLengthMs > 0)
    {
        start = (int) std::lround (juce::jmax (0.0, startMs) / (double) trackLengthMs * 399);
        length = (int) std::lround (lengthMs / (double) trackLengthMs * 400);
    }
    if (start != loopStart && start > loopStart + loopLength)
        loopLength = 0;
    const bool changed = on != loopOn || start != loopStart || length != loopLength;
    loopOn = on;
    loopStart = start;
    loopLength = length;
    if (changed && extended)
        encodePositionBar();
}

void CdjPlayerDevice::setLocatorMark (int index, juce::uint8 m, juce::uint8 s, juce::uint8 h, int count, bool redraw)
{
    if (index < 0 || index > 7)
        return;
    marksReport[(size_t) (9 + 3 * index)] = m;
    marksReport[(size_t) (10 + 3 * index)] = s;
    marksReport[(size_t) (11 + 3 * index)] = h;
    const int n = juce::jlimit (0, 8, count);
    marksReport[5] = (juce::uint8) (0x80 | n);
    marksDirty = true;
    const double ms = m * 60000.0 + s * 1000.0 + h * 10.0;
    markColumns[index] = trackLengthMs > 0 ? (int) std::lround (ms / (double) trackLengthMs * 399) : -1;
    for (int i = n; i < 8; ++i)
        markColumns[i] = -1;
    if (redraw && extended && showMarkers)
        encodePositionBar();
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::encodePositionBar()
{
    barStream.clear();
    if (! barColumns.has_value())
    {
        barStream.push_back (0);
        committer->triggerAsyncUpdate();
        return;
    }
    const auto& values = *barColumns;
    barStream.reserve ((size_t) positionBarWidth() + 1);
    barStream.push_back (0x80);
    const bool cdj900 = model == CdjPlayerModel::cdj900;
    for (int i = 0; i < positionBarWidth(); ++i)
    {
        if (cdj900)
        {
            const int v = i < (int) values.size() ? juce::jlimit (0, 255, (int) values[(size_t) i]) : 0;
            barStream.push_back ((juce::uint8) ((v * 14 / 256 + 1) * 8));
            continue;
        }
        const int v = i < (int) values.size() ? values[(size_t) i] : 0;
        const int level = (barHeight (v) + 1) * 8;
        const int normal = level + (slipModeBar ? 5 : 1);
        int byte;
        if (i == slipColumn)
            byte = 0xF8 + 4;
        else if (! showMarkers)
            byte = normal;
        else if (cueColumn >= 0 && (i == cueColumn || i == cueColumn - 1 || (cueColumn == 0 && i == 1)))
            byte = 0xF8 + 5;
        else if (std::find (std::begin (markColumns), std::end (markColumns), i) != std::end (markColumns))
            byte = level + 5;
        else if (loopStart >= 0 && i >= loopStart && i <= loopStart + loopLength)
            byte = level + (loopOn ? 3 : 0);
        else
            byte = normal;
        barStream.push_back ((juce::uint8) juce::jmin (255, byte));
    }
    committer->triggerAsyncUpdate();
}

//==============================================================================
// Sending

hid_control::HID::Device* CdjPlayerDevice::findHidDevice() const
{
    return hid_control::HID::DeviceManager::getInstance().findDevice (path);
}

void CdjPlayerDevice::send (int kind, const OutputReport& report)
{
    const int length = reportLength();
    std::memcpy (outputBuffer.data(), report.data(), (size_t) length);
    std::vector<OutputReport> sent { outputBuffer };
    auto& last = lastSent[kind];
    if (last == sent)
        return;
    auto* hid = findHidDevice();
    if (hid == nullptr)
        return;
    hid->postMessage (outputBuffer.data(), length);
    last = std::move (sent);
}

void CdjPlayerDevice::sendGroup (int kind, const std::vector<OutputReport>& reports)
{
    if (reports.empty())
        return;
    if (reports.size() == 1)
    {
        send (kind, reports.front());
        return;
    }
    auto& last = lastSent[kind];
    if (last == reports)
        return;
    auto* hid = findHidDevice();
    if (hid == nullptr)
        return;
    const int length = reportLength();
    hid->beginMessageGroup (reports.front().data(), length);
    for (size_t i = 1; i < reports.size(); ++i)
        hid->postMessage (reports[i].data(), length);
    hid->endMessageGroup();
    outputBuffer = reports.back();
    last = reports;
}

void CdjPlayerDevice::commit()
{
    if (closing.load())
        return;
    if (! hasGraphicDisplay (model))
    {
        // The changed lines go as one group, so that the writer's newest-of-a-type
        // rule cannot drop one line for another.
        std::vector<OutputReport> lines;
        for (size_t i = 0; i < lineStreams.size(); ++i)
            if (! lineStreams[i].empty())
            {
                for (auto& r : lineReports ((int) i, lineStreams[i]))
                    lines.push_back (r);
                lineStreams[i].clear();
            }
        if (! lines.empty())
        {
            lastSent[8].clear(); // each line is sent whenever it changed
            sendGroup (8, lines);
        }
        if (statusDirty)
        {
            statusDirty = false;
            OutputReport r {};
            std::memcpy (r.data(), status.bytes.data(), statusBytes);
            send (1, r);
        }
        if (twoLinesDirty)
        {
            twoLinesDirty = false;
            send (7, twoLines);
        }
        return;
    }
    if (! browseStream.empty())
    {
        sendGroup (17, transferReports (17, browseStream));
        browseStream.clear();
    }
    if (! artworkStream.empty() && model != CdjPlayerModel::cdj900)
    {
        sendGroup (18, transferReports (18, artworkStream));
        artworkStream.clear();
    }
    if (! barStream.empty())
    {
        sendGroup (19, transferReports (19, barStream));
        barStream.clear();
    }
    if (statusDirty)
    {
        statusDirty = false;
        OutputReport r = outputBuffer; // bytes past the status keep what the report before left
        std::memcpy (r.data(), status.bytes.data(), statusBytes);
        send (1, r);
    }
    for (int slot = 1; slot <= 3; ++slot)
        if (textDirty[slot])
        {
            textDirty[slot] = false;
            sendGroup (1 + slot, textReports (1 + slot, texts[slot]));
        }
    if (tempoTextDirty)
    {
        tempoTextDirty = false;
        sendGroup (6, textReports (6, tempoText));
    }
    if (marksDirty && extended && model != CdjPlayerModel::cdj900)
    {
        marksDirty = false;
        send (20, marksReport);
    }
}

void CdjPlayerDevice::sendReset()
{
    auto* hid = findHidDevice();
    if (hid == nullptr)
        return;
    auto post = [hid] (const OutputReport& r) { hid->postMessage (r.data(), longReportBytes); };
    auto postGroup = [hid] (const std::vector<OutputReport>& reports)
    {
        if (reports.size() == 1)
        {
            hid->postMessage (reports.front().data(), longReportBytes);
            return;
        }
        hid->beginMessageGroup (reports.front().data(), longReportBytes);
        for (size_t i = 1; i < reports.size(); ++i)
            hid->postMessage (reports[i].data(), longReportBytes);
        hid->endMessageGroup();
    };
    if (! hasGraphicDisplay (model))
    {
        sendSmallReset (*hid);
        return;
    }
    status = StatusReport();
    if (extended)
    {
        for (int bit : { 27, 28, 29, 30, 31 })
            status.setD (bit, true);
        OutputReport r {};
        std::memcpy (r.data(), status.bytes.data(), statusBytes);
        post (r);
        for (int slot = 1; slot <= 4; ++slot)
            texts[slot].clear();
        tempoText.clear();
        for (int slot = 1; slot <= 3; ++slot)
            postGroup (textReports (1 + slot, {}));
        postGroup (textReports (6, {}));
        marksReport.fill (0);
        post (marksReport);
        if (model == CdjPlayerModel::cdj900)
        {
            postGroup (transferReports (17, { 0, 0 }));
        }
        else
        {
            postGroup (transferReports (17, { 0 }));
            postGroup (transferReports (18, { 0 }));
        }
        postGroup (transferReports (19, { 0 }));
    }
    else
    {
        OutputReport r {};
        std::memcpy (r.data(), status.bytes.data(), statusBytes);
        post (r);
        for (int type : { 2, 3, 4, 5, 6 })
        {
            OutputReport t {};
            t[1] = (juce::uint8) type;
            post (t);
        }
    }
}

void CdjPlayerDevice::sendSmallReset (hid_control::HID::Device& hid)
{
    status = StatusReport();
    if (model == CdjPlayerModel::cdj850)
        for (int bit : { 27, 28, 29, 30, 31 })
            status.setD (bit, true);
    OutputReport r {};
    std::memcpy (r.data(), status.bytes.data(), statusBytes);
    hid.postMessage (r.data(), shortReportBytes);
    if (model == CdjPlayerModel::cdj850)
    {
        hid.beginMessageGroup (lineReports (0, { 0 }).front().data(), shortReportBytes);
        for (int line = 1; line < 3; ++line)
            hid.postMessage (lineReports (line, { 0 }).front().data(), shortReportBytes);
        hid.endMessageGroup();
    }
    else if (model == CdjPlayerModel::cdj350)
    {
        OutputReport t {};
        t[1] = 7;
        hid.postMessage (t.data(), shortReportBytes);
    }
}

void CdjDeviceCommitter::handleAsyncUpdate()
{
    device.commit();
}

//==============================================================================
// The binding dialogue

namespace
{
constexpr int headingFlag = 0x10000;
constexpr int takenFlag = 0x4000;
} // namespace

CdjInitStateMachine::CdjInitStateMachine (CdjPlayerDevice& d) : device (d) {}

CdjInitStateMachine::~CdjInitStateMachine()
{
    shutDown();
}

void CdjInitStateMachine::shutDown()
{
    stopTimer();
    cancelPendingUpdate();
}

juce::String CdjInitStateMachine::centred (const juce::String& text, int width)
{
    return formatDeviceTitle (text, width);
}

std::vector<cdj::BrowseItem> CdjInitStateMachine::welcomeItems()
{
    const auto& host = getCdjHost();
    return { { centred (host.programEdition + " " + host.programName, 32), 0, 0 } };
}

std::vector<cdj::BrowseItem> CdjInitStateMachine::choiceItems()
{
    const auto& host = getCdjHost();
    return { { centred (host.programEdition + " " + host.programName, 32), 0, 0 },
             { "Choose control channel:", headingFlag, 0 },
             { "Player A", host.slotUsed (0) ? takenFlag : 1, 0 },
             { "Player B", host.slotUsed (1) ? takenFlag : 2, 0 } };
}

void CdjInitStateMachine::showArtwork (int which)
{
    if (artworkShown == which)
        return;
    artworkShown = which;
    device.setArtwork (pictures[which]);
}

std::vector<cdj::BrowseItem> CdjInitStateMachine::welcomeItems850()
{
    const auto& host = getCdjHost();
    return { { centred (host.programEdition, 16), headingFlag, 0 }, { centred (host.programName, 16), headingFlag, 0 } };
}

std::vector<cdj::BrowseItem> CdjInitStateMachine::choiceItems850()
{
    return { { "Control channel:", headingFlag, 0 }, { "Player A", 0, 0 }, { "Player B", 0, 0 } };
}

bool CdjInitStateMachine::followsFreeSlotAtStart() const
{
    const auto m = device.getModel();
    return m == CdjPlayerModel::cdj2000Nexus || m == CdjPlayerModel::cdj900;
}

bool CdjInitStateMachine::followsFreeSlotInChoice() const
{
    return followsFreeSlotAtStart() || device.getModel() == CdjPlayerModel::cdj850;
}

void CdjInitStateMachine::start()
{
    if (state != -1)
        return;
    auto& host = getCdjHost();
    const bool pictured = device.hasExtendedDisplay() && device.getModel() != CdjPlayerModel::cdj900;
    if (pictured)
    {
        pictures[0] = BuiltInMedia::getImage ("cdj_welcome.png");
        pictures[1] = BuiltInMedia::getImage ("cdj_player_a.png");
        pictures[2] = BuiltInMedia::getImage ("cdj_player_b.png");
        artworkShown = -1;
    }
    if (followsFreeSlotAtStart())
        channel = host.nextFree (0);
    state = 0;
    const auto m = device.getModel();
    if (m == CdjPlayerModel::cdj850)
        device.setBrowseLines (welcomeItems850(), -1);
    else if (m == CdjPlayerModel::cdj400)
        device.setMessageText (centred (host.programEdition, 12));
    else if (m == CdjPlayerModel::cdj350)
        device.setBrowseItems ({ centred (host.programEdition, 13), headingFlag, 0 },
                               { centred (host.programName, 12), 0x30000, 0 });
    else if (device.hasExtendedDisplay())
    {
        device.setBrowseList (welcomeItems(), -1, -666);
        if (pictured)
            showArtwork (0);
    }
    else
    {
        device.setMessageText (host.programEdition + " " + host.programName);
    }
    startTimer (1000);
}

void CdjInitStateMachine::timerCallback()
{
    stopTimer();
    if (state == 0)
    {
        state = 1;
        showChoice();
    }
}

void CdjInitStateMachine::showChoice()
{
    if (followsFreeSlotInChoice())
        channel = getCdjHost().nextFree (channel == 0 || channel == 1 ? channel : 0);
    if (channel != 0 && channel != 1)
        return;
    const auto m = device.getModel();
    if (m == CdjPlayerModel::cdj850)
        device.setBrowseLines (choiceItems850(), channel + 1);
    else if (m == CdjPlayerModel::cdj400)
        device.setMessageText (channel == 0 ? "> Player A? " : "> Player B? ");
    else if (m == CdjPlayerModel::cdj350)
        device.setBrowseItems ({ "Ctrl channel:", headingFlag, 0 },
                               channel == 0 ? cdj::BrowseItem { "Player A", 0, 0 } : cdj::BrowseItem { "Player B", 0x8000, 0 });
    else if (device.hasExtendedDisplay())
    {
        if (device.getModel() != CdjPlayerModel::cdj900)
            showArtwork (channel + 1);
        device.setBrowseList (choiceItems(), channel + 2, -666);
    }
    else
    {
        device.setMessageText (channel == 0 ? "> Player A?" : "> Player B?");
    }
}

void CdjInitStateMachine::input (const cdj::InputReport& now, const cdj::InputReport& before)
{
    // The players with a graphic display read the browse controls only with B23.
    if (state != 1 || (hasGraphicDisplay (device.getModel()) && ! bitB (now, 23)))
        return;
    auto& host = getCdjHost();
    const int steps = counterSteps (u16 (now, 11), u16 (before, 11));
    if (steps != 0)
    {
        int c = channel + steps;
        while (c < 0)
            c += 2;
        c %= 2;
        channel = steps > 0 ? host.nextFree (c) : host.previousFree (c);
    }
    if (bitA (now, 29) && ! bitA (before, 29))
    {
        if (channel != 0 && channel != 1)
            channel = host.nextFree (0); // no slot was free: a freed one is offered first
        else if (host.slotUsed (channel))
            channel = host.nextFree (channel);
        else
            state = 2;
    }
    triggerAsyncUpdate();
}

void CdjInitStateMachine::handleAsyncUpdate()
{
    if (state == 1)
    {
        showChoice();
    }
    else if (state == 2)
    {
        // Another player may have taken the slot since the press.
        if (getCdjHost().slotUsed (channel))
        {
            state = 1;
            channel = getCdjHost().nextFree (channel);
            showChoice();
            return;
        }
        device.getSoft().setPlayerIndex (channel);
        device.pushInitialValues();
        state = 3;
    }
}
} // namespace druvo
