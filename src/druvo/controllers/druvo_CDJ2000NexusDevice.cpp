#include <druvo/controllers/druvo_CDJ2000Nexus.h>
#include <druvo/widgets/druvo_BuiltInMedia.h>

#include <cmath>

namespace druvo
{
using namespace cdj;

//==============================================================================
// Listener

namespace
{
std::unique_ptr<CDJ2000NexusHIDHard>& nexusListener()
{
    static std::unique_ptr<CDJ2000NexusHIDHard> instance;
    return instance;
}
} // namespace

void CDJ2000NexusHIDHard::install()
{
    auto& l = nexusListener();
    if (l != nullptr)
        return;
    l.reset (new CDJ2000NexusHIDHard());
    hid_control::HID::DeviceManager::getInstance().addListener (l.get(), vendorId, productId);
}

void CDJ2000NexusHIDHard::uninstall()
{
    auto& l = nexusListener();
    if (l == nullptr)
        return;
    // No reader thread reaches the listener once it is out of the manager.
    hid_control::HID::DeviceManager::getInstance().removeListener (l.get());
    l.reset();
}

void CDJ2000NexusHIDHard::registerDriver()
{
    setCdjDriverFunctions (CdjModel::cdj2000Nexus, &CDJ2000NexusHIDHard::install, &CDJ2000NexusHIDHard::uninstall);
}

CDJ2000NexusHIDHard* CDJ2000NexusHIDHard::getInstance() noexcept { return nexusListener().get(); }

CDJ2000NexusHIDHard::~CDJ2000NexusHIDHard()
{
    for (;;)
    {
        std::unique_ptr<CDJ2000Nexus_Device> d;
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

bool CDJ2000NexusHIDHard::deviceArrived (hid_control::HID::Device& device)
{
    const auto path = device.getPath();
    {
        const std::lock_guard<std::mutex> l (listLock);
        for (auto& d : devices)
            if (d->getPath() == path)
                return false;
    }
    auto made = std::make_unique<CDJ2000Nexus_Device> (path, device.getInfo().outputReportLength == longReportBytes);
    const std::lock_guard<std::mutex> l (listLock);
    devices.push_back (std::move (made));
    return true;
}

void CDJ2000NexusHIDHard::deviceRemoved (hid_control::HID::Device& device)
{
    std::unique_ptr<CDJ2000Nexus_Device> gone;
    {
        const std::lock_guard<std::mutex> l (listLock);
        for (auto it = devices.begin(); it != devices.end(); ++it)
            if ((*it)->getPath() == device.getPath())
            {
                gone = std::move (*it);
                devices.erase (it);
                break;
            }
    }
    gone.reset(); // releases the deck, then closes the HID device
}

void CDJ2000NexusHIDHard::reportReceived (hid_control::HID::Device& device, const juce::uint8* bytes, int count)
{
    const auto path = device.getPath();
    const std::lock_guard<std::mutex> l (listLock);
    for (auto& d : devices)
        if (d->getPath() == path)
        {
            d->handOver (bytes, count);
            return;
        }
}

int CDJ2000NexusHIDHard::getNumDevices() const
{
    const std::lock_guard<std::mutex> l (listLock);
    return (int) devices.size();
}

CDJ2000Nexus_Device* CDJ2000NexusHIDHard::getDevice (int index) const
{
    const std::lock_guard<std::mutex> l (listLock);
    return juce::isPositiveAndBelow (index, (int) devices.size()) ? devices[(size_t) index].get() : nullptr;
}

//==============================================================================
// Device object

CDJ2000Nexus_Device::CDJ2000Nexus_Device (const juce::String& p, bool isExtended) : path (p.toLowerCase()), extended (isExtended)
{
    marksReport[1] = 20;
    marksReport[3] = 0x11;
    marksReport[5] = 0x80;
    committer = std::make_unique<CDJ2000Nexus_DeviceCommitter> (*this);
    soft = std::make_unique<CDJ2000NexusHIDSoft> (*this);
    init = std::make_unique<CDJ2000NexusInitStateMachine> (*this);
}

CDJ2000Nexus_Device::~CDJ2000Nexus_Device()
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

void CDJ2000Nexus_Device::handOver (const juce::uint8* bytes, int count)
{
    if (closing.load())
        return;
    if (bytes == nullptr || count < inputBytes)
    {
        if (! shortReportLogged.exchange (true))
            juce::Logger::writeToLog ("CDJ-2000nexus " + path + ": ignored an input report of " + juce::String (count)
                                      + " bytes (fewer than " + juce::String (inputBytes) + ")");
        return;
    }
    {
        const std::lock_guard<std::mutex> l (reportLock);
        std::memcpy (incoming.data(), bytes, inputBytes);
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

void CDJ2000Nexus_Device::handleAsyncUpdate()
{
    decode();
}

void CDJ2000Nexus_Device::decode()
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
        auto& s = *soft;
        auto button = [&] (bool inA, int bit, auto&& call)
        {
            const bool n = inA ? bitA (now, bit) : bitB (now, bit);
            const bool o = inA ? bitA (before, bit) : bitB (before, bit);
            if (n != o)
                call (n);
        };
        const bool gate = bitB (now, 23);
        button (true, 2, [&] (bool p) { s.trackStart (p); });
        button (true, 4, [&] (bool p) { s.searchBackward (p); });
        button (true, 5, [&] (bool p) { s.searchForward (p); });
        button (true, 6, [&] (bool p) { s.cue (p); });
        button (true, 7, [&] (bool p) { s.play (p); });
        button (true, 13, [&] (bool p) { s.reloop (p); });
        button (true, 14, [&] (bool p) { s.loopOut (p); });
        button (true, 15, [&] (bool p) { s.loopIn (p); });
        button (true, 19, [&] (bool p) { s.timeMode (p); });
        button (true, 20, [&] (bool p) { s.locatorDelete (p); });
        button (true, 21, [&] (bool p) { s.locatorPrevious (p); });
        button (true, 22, [&] (bool p) { s.locatorNext (p); });
        button (true, 23, [&] (bool p) { s.locatorMemory (p); });
        button (true, 25, [&] (bool p) { s.vinylMode (p); });
        button (true, 26, [&] (bool p) { s.tempoReset (p); });
        button (true, 27, [&] (bool p) { s.pitchMode (p); });
        button (true, 28, [&] (bool p) { s.tempoRange (p); });
        if (gate)
        {
            button (true, 29, [&] (bool p) { s.browseLoad (p); });
            button (true, 30, [&] (bool p) { s.browseBack (p); });
        }
        button (false, 8, [&] (bool p) { s.hotCueMode (p); });
        button (false, 13, [&] (bool p) { s.hotCue (3, p); });
        button (false, 14, [&] (bool p) { s.hotCue (2, p); });
        button (false, 15, [&] (bool p) { s.hotCue (1, p); });
        button (false, 16, [&] (bool p) { s.prepare (p); });
        button (false, 17, [&] (bool p) { s.slip (p); });
        button (false, 18, [&] (bool p) { s.sync (p); });
        button (false, 19, [&] (bool p) { s.master (p); });
        button (false, 20, [&] (bool p) { s.quantize (p); });
        button (false, 21, [&] (bool p) { s.stripMode (p); });
        button (false, 24, [&] (bool p) { s.reverseSwitch (p); });
        if (now[9] != before[9])
            s.brakeKnob (now[9] / 255.0);
        if (now[10] != before[10])
            s.startKnob (now[10] / 255.0);
        if (gate && u16 (now, 11) != u16 (before, 11))
            s.rotarySelector (counterSteps (u16 (now, 11), u16 (before, 11)));
        if (u16 (now, 13) != u16 (before, 13))
            s.tempoSlider (tempoSliderPosition (now), false);
        const bool counterChanged = u16 (now, 15) != u16 (before, 15);
        if (counterChanged || bitB (now, 31) != bitB (before, 31) || bitB (now, 29) != bitB (before, 29))
        {
            const int steps = (bitB (now, 31) && counterChanged) ? counterSteps (u16 (now, 15), u16 (before, 15)) : 0;
            const double speed = u16 (now, 17) / 1000.0;
            s.jogWheel (steps, bitB (now, 29), bitB (now, 31), bitB (now, 30) ? speed : -speed);
        }
        if (bitB (now, 26) != bitB (before, 26) || u16 (now, 19) != u16 (before, 19))
            s.needleSearchStrip (bitB (now, 26), stripPosition (now));

        // The jog-touch echo follows the touch while vinyl mode shows.
        status.setC (21, (status.getC (22) || status.getC (23)) && bitB (now, 29));
        statusChanged();
    }
    const std::lock_guard<std::mutex> l (reportLock);
    previous = now;
}

void CDJ2000Nexus_Device::pushInitialValues()
{
    InputReport before;
    {
        const std::lock_guard<std::mutex> l (reportLock);
        before = previous;
    }
    soft->reverseSwitch (bitB (before, 24));
    soft->brakeKnob (before[9] / 255.0);
    soft->startKnob (before[10] / 255.0);
    soft->tempoSlider (tempoSliderPosition (before), true);
}

//==============================================================================
// Output state

void CDJ2000Nexus_Device::statusChanged()
{
    statusDirty = true;
    committer->triggerAsyncUpdate();
}

void CDJ2000Nexus_Device::setTimeModeIndicator (bool on) { status.setC (1, on); statusChanged(); }
void CDJ2000Nexus_Device::setLoadingLight (bool on) { status.setC (2, on); statusChanged(); }
void CDJ2000Nexus_Device::setReloopLight (bool on) { status.setC (3, on); statusChanged(); }
void CDJ2000Nexus_Device::setLoopOutLight (bool on) { status.setC (4, on); statusChanged(); }
void CDJ2000Nexus_Device::setLoopInLight (bool on) { status.setC (5, on); statusChanged(); }
void CDJ2000Nexus_Device::setCueLight (bool on) { status.setC (6, on); statusChanged(); }
void CDJ2000Nexus_Device::setPlayLight (bool on) { status.setC (7, on); statusChanged(); }
void CDJ2000Nexus_Device::setSlipLight (bool on) { status.setC (9, on); statusChanged(); }
void CDJ2000Nexus_Device::setTempoResetLight (bool on) { status.setC (10, on); statusChanged(); }
void CDJ2000Nexus_Device::setMasterTempoIndicator (bool on) { status.setC (15, on); statusChanged(); }
void CDJ2000Nexus_Device::setReverseIndicator (bool on) { status.setC (20, on); statusChanged(); }
void CDJ2000Nexus_Device::setSyncLight (bool on) { status.setD (0, on); statusChanged(); }
void CDJ2000Nexus_Device::setMasterLight (bool on) { status.setD (1, on); statusChanged(); }
void CDJ2000Nexus_Device::setQuantizeLight (bool on) { status.setD (2, on); statusChanged(); }
void CDJ2000Nexus_Device::setStripModeLight (bool on) { status.setD (3, on); statusChanged(); }

void CDJ2000Nexus_Device::setTempoRange (int range)
{
    if (range >= 0 && range <= 4)
        for (int i = 0; i < 4; ++i)
            status.setC (14 - i, i == range);
    statusChanged();
}

void CDJ2000Nexus_Device::setVinylIndicator (int value)
{
    status.setC (22, (value & 1) != 0);
    status.setC (23, (value & 2) != 0);
    statusChanged();
}

void CDJ2000Nexus_Device::setLoadedIndicator (bool on)
{
    status.setC (24, on);
    status.setC (25, false);
    statusChanged();
}

void CDJ2000Nexus_Device::setHotCueLight (int number, int value)
{
    if (number < 1 || number > 3)
        return;
    const int first = 26 + (3 - number) * 2; // light 3 at C26, 2 at C28, 1 at C30
    status.setC (first, (value & 1) != 0);
    status.setC (first + 1, (value & 2) != 0);
    statusChanged();
}

void CDJ2000Nexus_Device::setPlayState (juce::uint8 state)
{
    status.bytes[11] = state;
    statusChanged();
}

void CDJ2000Nexus_Device::setTime (int first, juce::uint8 m, juce::uint8 s, juce::uint8 h)
{
    status.bytes[(size_t) first] = m;
    status.bytes[(size_t) first + 1] = s;
    status.bytes[(size_t) first + 2] = h;
    status.setD (24, true);
    status.setD (31, true);
}

void CDJ2000Nexus_Device::setElapsedTime (juce::uint8 m, juce::uint8 s, juce::uint8 h)
{
    setTime (13, m, s, h);
    statusChanged();
}

void CDJ2000Nexus_Device::setTrackLength (juce::uint8 m, juce::uint8 s, juce::uint8 h)
{
    setTime (16, m, s, h);
    marksReport[6] = m;
    marksReport[7] = s;
    marksReport[8] = h;
    trackLengthMs = m * 60000 + s * 1000 + h * 10;
    statusChanged();
}

void CDJ2000Nexus_Device::setTempo (double bpm)
{
    const auto v = encodeTempo (bpm);
    status.bytes[21] = (juce::uint8) (v & 0xFF);
    status.bytes[22] = (juce::uint8) (v >> 8);
    status.setD (29, true);
    statusChanged();
}

void CDJ2000Nexus_Device::setPitch (double percent)
{
    const auto v = (juce::uint16) encodePitch (percent);
    status.bytes[23] = (juce::uint8) (v & 0xFF);
    status.bytes[24] = (juce::uint8) (v >> 8);
    status.setD (28, true);
    statusChanged();
}

void CDJ2000Nexus_Device::setMessageText (const juce::String& text)
{
    const auto bytes = encodeMessageText (text);
    std::memcpy (status.bytes.data() + 25, bytes.data(), bytes.size());
    status.setD (27, true);
    statusChanged();
}

void CDJ2000Nexus_Device::setTrackText (int slot, const juce::String& text)
{
    if (slot < 1 || slot > 4)
        return;
    texts[slot] = text;
    textDirty[slot] = slot <= 3;
    committer->triggerAsyncUpdate();
}

void CDJ2000Nexus_Device::setTrackTempoText (double bpm)
{
    tempoText = juce::String (bpm, 1);
    tempoTextDirty = true;
    committer->triggerAsyncUpdate();
}

void CDJ2000Nexus_Device::setBrowseList (const std::vector<BrowseItem>& items, int selected, int deck)
{
    if (! extended)
        return;
    browseStream = browseListStream (items, selected, deck);
    committer->triggerAsyncUpdate();
}

void CDJ2000Nexus_Device::setArtwork (const juce::Image& picture)
{
    if (! extended)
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

int CDJ2000Nexus_Device::columnOf (double ms, int scale) const
{
    // A track of no length has no columns: markers stay off the bar.
    if (ms < 0 || trackLengthMs <= 0)
        return -1;
    return (int) std::floor (ms * scale / (double) trackLengthMs);
}

void CDJ2000Nexus_Device::setPositionBar (const std::vector<juce::uint8>* columns, bool markers, bool slipMode)
{
    if (! extended)
        return;
    if (columns != nullptr)
        barColumns = *columns;
    else
        barColumns.reset();
    showMarkers = markers;
    slipModeBar = slipMode;
    encodePositionBar();
}

void CDJ2000Nexus_Device::setCueMarker (double ms)
{
    const int column = columnOf (ms, 399);
    if (column == cueColumn)
        return;
    cueColumn = column;
    if (extended && showMarkers)
        encodePositionBar();
}

void CDJ2000Nexus_Device::setSlipMarker (double ms)
{
    const int column = columnOf (ms, 399);
    if (column == slipColumn)
        return;
    slipColumn = column;
    if (extended)
        encodePositionBar();
}

void CDJ2000Nexus_Device::setLoopMarks (double startMs, double lengthMs, bool on)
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

void CDJ2000Nexus_Device::setLocatorMark (int index, juce::uint8 m, juce::uint8 s, juce::uint8 h, int count, bool redraw)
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

void CDJ2000Nexus_Device::encodePositionBar()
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
    for (int i = 0; i < positionBarWidth(); ++i)
    {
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

hid_control::HID::Device* CDJ2000Nexus_Device::findHidDevice() const
{
    return hid_control::HID::DeviceManager::getInstance().findDevice (path);
}

void CDJ2000Nexus_Device::send (int kind, const OutputReport& report, int length)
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

void CDJ2000Nexus_Device::sendGroup (int kind, const std::vector<OutputReport>& reports)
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

void CDJ2000Nexus_Device::commit()
{
    if (closing.load())
        return;
    if (! browseStream.empty())
    {
        sendGroup (17, transferReports (17, browseStream));
        browseStream.clear();
    }
    if (! artworkStream.empty())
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
    if (marksDirty && extended)
    {
        marksDirty = false;
        send (20, marksReport, longReportBytes);
    }
}

void CDJ2000Nexus_Device::sendReset()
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
        postGroup (transferReports (17, { 0 }));
        postGroup (transferReports (18, { 0 }));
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

void CDJ2000Nexus_DeviceCommitter::handleAsyncUpdate()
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

CDJ2000NexusInitStateMachine::CDJ2000NexusInitStateMachine (CDJ2000Nexus_Device& d) : device (d) {}

CDJ2000NexusInitStateMachine::~CDJ2000NexusInitStateMachine()
{
    shutDown();
}

void CDJ2000NexusInitStateMachine::shutDown()
{
    stopTimer();
    cancelPendingUpdate();
}

juce::String CDJ2000NexusInitStateMachine::centred (const juce::String& text, int width)
{
    return formatDeviceTitle (text, width);
}

std::vector<cdj::BrowseItem> CDJ2000NexusInitStateMachine::welcomeItems()
{
    const auto& host = getCdjHost();
    return { { centred (host.programEdition + " " + host.programName, 32), 0, 0 } };
}

std::vector<cdj::BrowseItem> CDJ2000NexusInitStateMachine::choiceItems()
{
    const auto& host = getCdjHost();
    return { { centred (host.programEdition + " " + host.programName, 32), 0, 0 },
             { "Choose control channel:", headingFlag, 0 },
             { "Player A", host.slotUsed (0) ? takenFlag : 1, 0 },
             { "Player B", host.slotUsed (1) ? takenFlag : 2, 0 } };
}

void CDJ2000NexusInitStateMachine::showArtwork (int which)
{
    if (artworkShown == which)
        return;
    artworkShown = which;
    device.setArtwork (pictures[which]);
}

void CDJ2000NexusInitStateMachine::start()
{
    if (state != -1)
        return;
    auto& host = getCdjHost();
    if (device.hasExtendedDisplay())
    {
        pictures[0] = BuiltInMedia::getImage ("cdj_welcome.png");
        pictures[1] = BuiltInMedia::getImage ("cdj_player_a.png");
        pictures[2] = BuiltInMedia::getImage ("cdj_player_b.png");
        artworkShown = -1;
    }
    channel = host.nextFree (0);
    state = 0;
    if (device.hasExtendedDisplay())
    {
        device.setBrowseList (welcomeItems(), -1, -666);
        showArtwork (0);
    }
    else
    {
        device.setMessageText (host.programEdition + " " + host.programName);
    }
    startTimer (1000);
}

void CDJ2000NexusInitStateMachine::timerCallback()
{
    stopTimer();
    if (state == 0)
    {
        state = 1;
        showChoice();
    }
}

void CDJ2000NexusInitStateMachine::showChoice()
{
    channel = getCdjHost().nextFree (channel == 0 || channel == 1 ? channel : 0);
    if (channel != 0 && channel != 1)
        return;
    if (device.hasExtendedDisplay())
    {
        showArtwork (channel + 1);
        device.setBrowseList (choiceItems(), channel + 2, -666);
    }
    else
    {
        device.setMessageText (channel == 0 ? "> Player A?" : "> Player B?");
    }
}

void CDJ2000NexusInitStateMachine::input (const cdj::InputReport& now, const cdj::InputReport& before)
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
    if (bitA (now, 29) && ! bitA (before, 29) && (channel == 0 || channel == 1))
    {
        if (host.slotUsed (channel))
            channel = host.nextFree (channel);
        else
            state = 2;
    }
    triggerAsyncUpdate();
}

void CDJ2000NexusInitStateMachine::handleAsyncUpdate()
{
    if (state == 1)
    {
        showChoice();
    }
    else if (state == 2)
    {
        device.getSoft().setPlayerIndex (channel);
        device.pushInitialValues();
        state = 3;
    }
}
} // namespace druvo
