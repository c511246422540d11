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

CdjPlayerDevice::CdjPlayerDevice (CdjGraphicModel m, const juce::String& p, bool isExtended)
    : model (m), path (p.toLowerCase()), extended (isExtended)
{
    marksReport[1] = 20;
    marksReport[3] = 0x11;
    marksReport[5] = 0x80;
    committer = std::make_unique<CdjDeviceCommitter> (*this);
}

void CdjPlayerDevice::createParts (std::unique_ptr<CdjHIDSoft> s)
{
    soft = std::move (s);
    init = std::make_unique<CdjInitStateMachine> (*this);
}

const char* CdjPlayerDevice::getModelName() const noexcept
{
    switch (model)
    {
        case CdjGraphicModel::cdj2000Nexus: return "CDJ-2000nexus";
        case CdjGraphicModel::cdj2000: return "CDJ-2000";
        case CdjGraphicModel::cdj900: return "CDJ-900";
    }
    return "CDJ";
}

CdjPlayerDevice::~CdjPlayerDevice()
{
    // 1. The deck goes first: no feedback, no timer, slot freed.
    soft->releaseDeck();
    // 2. Nothing decoded any more.
    closing.store (true);
    cancelPendingUpdate();
    init->shutDown();
    // 3. The player's displays and lights are cleared...
    sendReset();
    // 4. ...and written before the HID device closes (its reader has ended then).
    hid_control::HID::DeviceManager::getInstance().removeDevice (path);
    // 5., 6.
    committer->cancelPendingUpdate();
    committer.reset();
    init.reset();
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
    if (isShort && (model == CdjGraphicModel::cdj2000Nexus || count <= 0))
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
        if (! started.load())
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
#undef TANDRO_CDJ_ROW

struct CdjRowSpan
{
    const CdjButtonRow* rows = nullptr;
    size_t count = 0;
};
template <size_t N>
constexpr CdjRowSpan spanOf (const CdjButtonRow (&rows)[N]) { return { rows, N }; }

/** A model's input table, in the order its rows are examined. */
std::array<CdjRowSpan, 4> inputTableOf (CdjGraphicModel model)
{
    switch (model)
    {
        case CdjGraphicModel::cdj2000Nexus:
            return { spanOf (wordARowsToA25), spanOf (tempoResetRow), spanOf (wordARowsFromA27), spanOf (nexusWordBRows) };
        case CdjGraphicModel::cdj2000:
            return { spanOf (wordARowsToA25), spanOf (tempoResetRow), spanOf (wordARowsFromA27), spanOf (cdj2000WordBRows) };
        case CdjGraphicModel::cdj900:
            break;
    }
    return { spanOf (wordARowsToA25), CdjRowSpan(), spanOf (wordARowsFromA27), spanOf (cdj900WordBRows) };
}
} // namespace

void CdjPlayerDevice::decodeControls (const InputReport& now, const InputReport& before)
{
    auto& s = *soft;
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
    const bool cdj900 = model == CdjGraphicModel::cdj900;
    if (now[9] != before[9])
    {
        if (cdj900)
            s.startBrakeKnob (now[9] / 255.0);
        else
            s.brakeKnob (now[9] / 255.0);
    }
    if (! cdj900 && now[10] != before[10])
        s.startKnob (now[10] / 255.0);
    if (gate && u16 (now, 11) != u16 (before, 11))
        s.rotarySelector (counterSteps (u16 (now, 11), u16 (before, 11)));
    if (u16 (now, 13) != u16 (before, 13))
        s.tempoSlider (cdj900 ? 1.0 - tempoSliderPosition (now) : tempoSliderPosition (now), false);
    const bool counterChanged = u16 (now, 15) != u16 (before, 15);
    if (counterChanged || bitB (now, 31) != bitB (before, 31) || bitB (now, 29) != bitB (before, 29))
    {
        const int steps = (bitB (now, 31) && counterChanged) ? counterSteps (u16 (now, 15), u16 (before, 15)) : 0;
        const double speed = u16 (now, 17) / 1000.0;
        s.jogWheel (steps, bitB (now, 29), bitB (now, 31), bitB (now, 30) ? speed : -speed);
    }
    const bool stripChanged = bitB (now, 26) != bitB (before, 26) || u16 (now, 19) != u16 (before, 19);
    if (model == CdjGraphicModel::cdj2000Nexus && stripChanged)
        s.needleSearchStrip (bitB (now, 26), stripPosition (now));
    else if (model == CdjGraphicModel::cdj2000 && stripChanged && bitB (now, 26))
        s.needleSearchStrip (true, stripPosition (now));

    if (! cdj900)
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
    if (model == CdjGraphicModel::cdj900)
    {
        soft->startBrakeKnob (before[9] / 255.0);
        soft->tempoSlider (1.0 - tempoSliderPosition (before), true);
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
    if (model != CdjGraphicModel::cdj2000) // the CDJ-2000 has no slip light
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
    if (model != CdjGraphicModel::cdj900 || number < 1 || number > 4)
        return;
    status.setC (15 + number, on);
    statusChanged();
}

void CdjPlayerDevice::setBankIndicator (int number, bool on)
{
    if (model != CdjGraphicModel::cdj900 || number < 1 || number > 2)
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
    status.setC (23, (value & 2) != 0);
    statusChanged();
}

void CdjPlayerDevice::setLoadedIndicator (bool on)
{
    if (model == CdjGraphicModel::cdj900) // C24 and C25 are its bank indicators
        return;
    status.setC (24, on);
    status.setC (25, false);
    statusChanged();
}

void CdjPlayerDevice::setHotCueLight (int number, int value)
{
    if (number < 1 || number > 3)
        return;
    const int first = 26 + (3 - number) * 2; // light 3 at C26, 2 at C28, 1 at C30
    status.setC (first, (value & 1) != 0);
    status.setC (first + 1, (value & 2) != 0);
    statusChanged();
}

void CdjPlayerDevice::setPlayState (juce::uint8 state)
{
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
    const auto v = model == CdjGraphicModel::cdj900 ? (juce::uint16) (juce::jlimit (0, 0xFFF, (int) std::lround (bpm)))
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
    const auto bytes = encodeMessageText (text);
    std::memcpy (status.bytes.data() + 25, bytes.data(), bytes.size());
    status.setD (27, true);
    statusChanged();
}

void CdjPlayerDevice::setTrackText (int slot, const juce::String& text)
{
    if (slot < 1 || slot > 4)
        return;
    texts[slot] = text;
    textDirty[slot] = slot <= 3;
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setTrackTempoText (double bpm)
{
    tempoText = juce::String (bpm, 1);
    tempoTextDirty = true;
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setBrowseList (const std::vector<BrowseItem>& items, int selected, int deck)
{
    if (! extended)
        return;
    browseStream = browseListStream (items, selected, deck, model == CdjGraphicModel::cdj900);
    committer->triggerAsyncUpdate();
}

void CdjPlayerDevice::setArtwork (const juce::Image& picture)
{
    if (! extended || model == CdjGraphicModel::cdj900)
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
    const bool nexus = model == CdjGraphicModel::cdj2000Nexus;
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
    const bool cdj900 = model == CdjGraphicModel::cdj900;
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

void CdjPlayerDevice::send (int kind, const OutputReport& report, int length)
{
    std::memcpy (outputBuffer.data(), report.data(), (size_t) length);
    std::vector<OutputReport> sent { outputBuffer };
    auto& last = lastSent[kind];
    if (last == sent)
        return;
    auto* hid = findHidDevice();
    if (hid == nullptr)
        return;
    hid->postMessage (outputBuffer.data(), longReportBytes);
    last = std::move (sent);
}

void CdjPlayerDevice::sendGroup (int kind, const std::vector<OutputReport>& reports)
{
    if (reports.empty())
        return;
    if (reports.size() == 1)
    {
        send (kind, reports.front(), longReportBytes);
        return;
    }
    auto& last = lastSent[kind];
    if (last == reports)
        return;
    auto* hid = findHidDevice();
    if (hid == nullptr)
        return;
    hid->beginMessageGroup (reports.front().data(), longReportBytes);
    for (size_t i = 1; i < reports.size(); ++i)
        hid->postMessage (reports[i].data(), longReportBytes);
    hid->endMessageGroup();
    outputBuffer = reports.back();
    last = reports;
}

void CdjPlayerDevice::commit()
{
    if (closing.load())
        return;
    if (! browseStream.empty())
    {
        sendGroup (17, transferReports (17, browseStream));
        browseStream.clear();
    }
    if (! artworkStream.empty() && model != CdjGraphicModel::cdj900)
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
        send (1, r, longReportBytes);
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
    if (marksDirty && extended && model != CdjGraphicModel::cdj900)
    {
        marksDirty = false;
        send (20, marksReport, longReportBytes);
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
        if (model == CdjGraphicModel::cdj900)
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

bool CdjInitStateMachine::followsFreeSlot() const
{
    return device.getModel() != CdjGraphicModel::cdj2000;
}

void CdjInitStateMachine::start()
{
    if (state != -1)
        return;
    auto& host = getCdjHost();
    const bool pictured = device.hasExtendedDisplay() && device.getModel() != CdjGraphicModel::cdj900;
    if (pictured)
    {
        pictures[0] = BuiltInMedia::getImage ("cdj_welcome.png");
        pictures[1] = BuiltInMedia::getImage ("cdj_player_a.png");
        pictures[2] = BuiltInMedia::getImage ("cdj_player_b.png");
        artworkShown = -1;
    }
    if (followsFreeSlot())
        channel = host.nextFree (0);
    state = 0;
    if (device.hasExtendedDisplay())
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
    if (followsFreeSlot())
        channel = getCdjHost().nextFree (channel == 0 || channel == 1 ? channel : 0);
    if (channel != 0 && channel != 1)
        return;
    if (device.hasExtendedDisplay())
    {
        if (device.getModel() != CdjGraphicModel::cdj900)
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
    if (state != 1 || ! bitB (now, 23))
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
