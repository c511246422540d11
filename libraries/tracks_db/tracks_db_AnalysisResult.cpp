#include <tracks_db/tracks_db_AnalysisResult.h>

#include <core/core_NumberText.h>

#include <xmlsafe/xmlsafe_XmlReader.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracks_db
{
namespace
{
constexpr double tolerance = 2.220446049250313e-16;

bool differs (double a, double b) { return std::abs (a - b) > tolerance; }

juce::String encode (const std::vector<uint8_t>& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding();
}

// The byte count in front of the ".", or -1 for a text without one; checked
// against the bounds before anything is sized.
int64_t declaredCount (const juce::String& data)
{
    const int dot = data.indexOfChar ('.');
    if (dot < 0)
        return -1;
    const auto number = data.substring (0, dot).trim();
    if (number.isEmpty())
        return 0;
    if (! number.containsOnly ("-0123456789") || number.length() > 12)
        return AnalysisPeaks::maximumCount + 1;
    const auto n = number.getLargeIntValue();
    return n < 0 ? AnalysisPeaks::maximumCount + 1 : n; // negative: refused like too large
}

bool decode (const juce::String& data, int32_t count, std::vector<uint8_t>& out)
{
    out.assign ((size_t) count, 0);
    const auto declared = declaredCount (data);
    if (declared < 0)
        return true; // decodes to nothing: zeros
    if (declared > AnalysisPeaks::maximumCount)
        return false;
    juce::MemoryBlock block;
    block.fromBase64Encoding (data);
    if (const auto n = juce::jmin ((size_t) count, block.getSize()); n > 0)
        std::memcpy (out.data(), block.getData(), n);
    return true;
}

// A "Peak" element whose counts are out of bounds: refused with the whole
// document, before any buffer is sized.
bool exceedsBounds (const juce::XmlElement& peak)
{
    if (const auto* info = peak.getChildByName ("Info"))
    {
        const auto text = info->getStringAttribute ("NumSamples", "0").trim();
        const auto n = text.containsOnly ("-0123456789") && text.length() <= 12 ? text.getLargeIntValue()
                                                                                : AnalysisPeaks::maximumCount + 1;
        if (n < 0 || n > AnalysisPeaks::maximumCount)
            return true;
    }
    for (const char* name : { "LeftBuffer", "RightBuffer" })
        if (const auto* buffer = peak.getChildByName (name))
            if (declaredCount (buffer->getStringAttribute ("Data")) > AnalysisPeaks::maximumCount)
                return true;
    return false;
}

std::unique_ptr<tracks::BeatGridBase> emptyGrid() { return std::make_unique<tracks::EmptyBeatGrid>(); }
}

juce::String formatAnalysisNumber (double value)
{
    return core::formatNumber (value);
}

//==============================================================================
void AnalysisPeaks::set (const uint8_t* l, const uint8_t* r, int32_t n, double grainMs)
{
    n = juce::jmax (0, n);
    left.assign (l, l + (l != nullptr ? n : 0));
    right.assign (r, r + (r != nullptr ? n : 0));
    left.resize ((size_t) n, 0);
    right.resize ((size_t) n, 0);
    count = n;
    grain = grainMs;
}

void AnalysisPeaks::clear()
{
    left.clear();
    right.clear();
    count = 0;
    grain = 0.0;
}

std::unique_ptr<juce::XmlElement> AnalysisPeaks::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("Peak");
    auto* info = element->createNewChildElement ("Info");
    info->setAttribute ("NumSamples", juce::String (count));
    info->setAttribute ("GrainMs", formatAnalysisNumber (grain));
    element->createNewChildElement ("LeftBuffer")->setAttribute ("Data", encode (left));
    element->createNewChildElement ("RightBuffer")->setAttribute ("Data", encode (right));
    return element;
}

bool AnalysisPeaks::fromXml (const juce::XmlElement& element)
{
    clear();
    const auto* info = element.getChildByName ("Info");
    const auto* leftBuffer = element.getChildByName ("LeftBuffer");
    const auto* rightBuffer = element.getChildByName ("RightBuffer");
    if (! element.hasTagName ("Peak") || info == nullptr || leftBuffer == nullptr || rightBuffer == nullptr)
        return false;

    const auto countText = info->getStringAttribute ("NumSamples", "0").trim();
    const auto declared = countText.containsOnly ("-0123456789") && countText.length() <= 12 ? countText.getLargeIntValue()
                                                                                            : maximumCount + 1;
    if (declared < 0 || declared > maximumCount)
        return false;
    const auto n = (int32_t) declared;
    const double grainMs = info->getDoubleAttribute ("GrainMs", 5.0);

    std::vector<uint8_t> l, r;
    if (! decode (leftBuffer->getStringAttribute ("Data"), n, l) || ! decode (rightBuffer->getStringAttribute ("Data"), n, r))
        return false;
    left = std::move (l);
    right = std::move (r);
    count = n;
    grain = grainMs;
    return true;
}

AnalysisPeaks AnalysisPeaks::extractRange (double startMs, double lengthMs, double sampleRate) const
{
    AnalysisPeaks part;
    part.grain = grain;
    const auto lengthSamples = (int64_t) std::llround (sampleRate * lengthMs / 1000.0);
    const auto grainSamples = (int64_t) std::llround (grain * sampleRate / 1000.0);
    if (grainSamples <= 0 || lengthSamples <= 0 || grain <= 0.0)
    {
        part.count = 0;
        return part;
    }
    auto n = lengthSamples / grainSamples + (lengthSamples % grainSamples != 0 ? 1 : 0);
    n = juce::jmin<int64_t> (n, maximumCount);
    part.count = (int32_t) n;
    part.left.assign ((size_t) n, 0);
    part.right.assign ((size_t) n, 0);
    const auto first = (int64_t) (startMs / grain);
    for (int64_t i = 0; i < n; ++i)
    {
        const auto source = first + i;
        if (source >= 0 && source < count)
        {
            part.left[(size_t) i] = left[(size_t) source];
            part.right[(size_t) i] = right[(size_t) source];
        }
    }
    return part;
}

//==============================================================================
AnalysisResult::AnalysisResult() : gain (std::numeric_limits<float>::quiet_NaN()), beatGrid (emptyGrid()) {}

AnalysisResult::~AnalysisResult()
{
    if (isUpdatePending())
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            handleUpdateNowIfNeeded();
        else
            cancelPendingUpdate();
    }
}

const juce::String& AnalysisResult::getClassName() const
{
    static const juce::String name ("AnalysisResult");
    return name;
}

AnalysisResult* AnalysisResult::clone() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    auto* copy = new AnalysisResult();
    copy->tempo = tempo;
    copy->gain = gain;
    copy->length = length;
    copy->peaks = peaks;
    copy->beatGrid = beatGrid->isEmpty() ? emptyGrid() : beatGrid->clone();
    return copy;
}

double AnalysisResult::getTempo() const { const std::lock_guard<std::recursive_mutex> held (lock); return tempo; }
float AnalysisResult::getGainDb() const { const std::lock_guard<std::recursive_mutex> held (lock); return gain; }
bool AnalysisResult::hasGain() const { return ! std::isnan (getGainDb()); }
double AnalysisResult::getLengthSeconds() const { const std::lock_guard<std::recursive_mutex> held (lock); return length; }
bool AnalysisResult::hasPeaks() const { const std::lock_guard<std::recursive_mutex> held (lock); return peaks.getCount() > 0; }
void AnalysisResult::copyPeaks (AnalysisPeaks& target) const { const std::lock_guard<std::recursive_mutex> held (lock); target = peaks; }
bool AnalysisResult::hasBeatGrid() const { const std::lock_guard<std::recursive_mutex> held (lock); return ! beatGrid->isEmpty(); }

bool AnalysisResult::isEmpty() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return peaks.getCount() == 0 && beatGrid->isEmpty();
}

void AnalysisResult::cloneBeatGrid (std::unique_ptr<tracks::BeatGridBase>& grid) const
{
    grid.reset();
    const std::lock_guard<std::recursive_mutex> held (lock);
    grid = beatGrid->clone();
}

tracks::BeatGridBase& AnalysisResult::lockBeatGrid()
{
    lock.lock();
    return *beatGrid;
}

void AnalysisResult::unlockBeatGrid() { lock.unlock(); }

uint32_t AnalysisResult::getPendingChanges() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return changed;
}

void AnalysisResult::setPeaks (const uint8_t* left, const uint8_t* right, int32_t countToUse, double grainMs)
{
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        peaks.set (left, right, countToUse, grainMs);
        mark (peaksPart);
    }
    triggerAsyncUpdate();
}

void AnalysisResult::setTempo (double bpm)
{
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        if (differs (bpm, tempo))
        {
            tempo = bpm;
            mark (tempoPart);
        }
    }
    triggerAsyncUpdate();
}

void AnalysisResult::setGainDb (float db)
{
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        if (db != gain)
        {
            gain = db;
            mark (gainPart);
        }
    }
    triggerAsyncUpdate();
}

void AnalysisResult::setLengthSeconds (double seconds)
{
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        if (differs (seconds, length))
        {
            length = seconds;
            mark (lengthPart);
        }
    }
    triggerAsyncUpdate();
}

void AnalysisResult::setBeatGrid (const tracks::BeatGridBase& grid)
{
    auto replacement = grid.clone();
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        std::swap (beatGrid, replacement);
        mark (beatGridPart);
    }
    replacement.reset(); // the old grid, outside the lock
    triggerAsyncUpdate();
}

void AnalysisResult::clear()
{
    auto replacement = emptyGrid();
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        std::swap (beatGrid, replacement);
        peaks.clear();
        tempo = 0.0;
        length = 0.0;
        gain = std::numeric_limits<float>::quiet_NaN();
        mark (allParts);
    }
    replacement.reset();
    triggerAsyncUpdate();
}

std::pair<std::unique_lock<std::recursive_mutex>, std::unique_lock<std::recursive_mutex>>
    AnalysisResult::lockBoth (const AnalysisResult& other) const
{
    auto* first = this < &other ? &lock : &other.lock;
    auto* second = this < &other ? &other.lock : &lock;
    std::unique_lock<std::recursive_mutex> a (*first);
    std::unique_lock<std::recursive_mutex> b (*second);
    return { std::move (a), std::move (b) };
}

void AnalysisResult::takeScalars (const AnalysisResult& other, bool onlyHeld)
{
    const auto held = lockBoth (other);
    if ((! onlyHeld || other.tempo > 0.0) && differs (other.tempo, tempo))
    {
        tempo = other.tempo;
        mark (tempoPart);
    }
    if ((! onlyHeld || ! std::isnan (other.gain)) && other.gain != gain)
    {
        gain = other.gain;
        mark (gainPart);
    }
    if (differs (other.length, length))
    {
        length = other.length;
        mark (lengthPart);
    }
}

void AnalysisResult::copyFrom (const AnalysisResult& other)
{
    if (&other == this)
        return;
    std::unique_ptr<tracks::BeatGridBase> grid;
    {
        const std::lock_guard<std::recursive_mutex> held (other.lock);
        if (! other.beatGrid->isEmpty())
            grid = other.beatGrid->clone();
    }
    {
        const auto held = lockBoth (other);
        mark (peaksPart);
        peaks = other.peaks;
    }
    if (grid == nullptr)
        grid = emptyGrid();
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        std::swap (beatGrid, grid);
        mark (beatGridPart);
    }
    grid.reset();
    takeScalars (other, false);
    triggerAsyncUpdate();
}

void AnalysisResult::mergeFrom (const AnalysisResult& other)
{
    if (&other == this)
        return;
    std::unique_ptr<tracks::BeatGridBase> grid;
    bool otherHasPeaks = false;
    {
        const std::lock_guard<std::recursive_mutex> held (other.lock);
        if (! other.beatGrid->isEmpty())
            grid = other.beatGrid->clone();
        otherHasPeaks = other.peaks.getCount() > 0;
    }
    if (otherHasPeaks)
    {
        const auto held = lockBoth (other);
        mark (peaksPart);
        peaks = other.peaks;
    }
    if (grid != nullptr)
    {
        {
            const std::lock_guard<std::recursive_mutex> held (lock);
            std::swap (beatGrid, grid);
            mark (beatGridPart);
        }
        grid.reset();
    }
    takeScalars (other, true);
    triggerAsyncUpdate();
}

void AnalysisResult::discardPendingChanges()
{
    cancelPendingUpdate();
    const std::lock_guard<std::recursive_mutex> held (lock);
    changed = 0;
}

void AnalysisResult::handleAsyncUpdate()
{
    uint32_t bits = 0;
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        std::swap (bits, changed);
    }
    if (bits != 0)
        listeners.call ([this, bits] (AnalysisResultListener& l) { l.analysisResultChanged (this, bits); });
}

//==============================================================================
std::unique_ptr<juce::XmlElement> AnalysisResult::toXml() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    auto element = std::make_unique<juce::XmlElement> ("Analysis");
    auto* info = element->createNewChildElement ("Info");
    info->setAttribute ("Tempo", formatAnalysisNumber (tempo));
    info->setAttribute ("GainDb", std::isnan (gain) ? juce::String ("NaN") : formatAnalysisNumber ((double) gain));
    info->setAttribute ("LengthSec", formatAnalysisNumber (length));
    element->addChildElement (peaks.toXml().release());
    element->addChildElement (beatGrid->toXml().release());
    return element;
}

bool AnalysisResult::fromXml (const juce::XmlElement& element)
{
    clear();
    const auto* info = element.getChildByName ("Info");
    const auto* peak = element.getChildByName ("Peak");
    const auto* gridElement = element.getChildByName ("BeatGrid");
    if (! element.hasTagName ("Analysis") || info == nullptr || (peak != nullptr && exceedsBounds (*peak)))
        return false;

    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        tempo = info->getDoubleAttribute ("Tempo", 0.0);
        const auto gainText = info->getStringAttribute ("GainDb", "NaN").trim();
        gain = gainText == "NaN" ? std::numeric_limits<float>::quiet_NaN() : (float) gainText.getDoubleValue();
        length = info->getDoubleAttribute ("LengthSec", 0.0);
    }

    juce::String error;
    std::unique_ptr<tracks::BeatGridBase> grid;
    if (gridElement != nullptr)
        grid = tracks::BeatGrid::fromXml (*gridElement, error);
    else
        error = "Error";
    if (grid == nullptr)
    {
        grid = emptyGrid();
        if (error.isEmpty())
            error = "Error";
    }

    bool peaksRead = false;
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        std::swap (beatGrid, grid);
        if (peak != nullptr)
            peaksRead = peaks.fromXml (*peak);
    }
    grid.reset();
    return peaksRead || error.isEmpty();
}

//==============================================================================
namespace analysisDocument
{
static xmlsafe::Limits documentLimits()
{
    // No document is sized beyond what a full set of peaks can take, and none
    // nests deeper than a few levels.
    xmlsafe::Limits l;
    l.maxBytes = (size_t) AnalysisPeaks::maximumCount * 4 + (1 << 20);
    l.maxDepth = 16;
    return l;
}

juce::String load (const juce::File& file, AnalysisResult& result)
{
    const auto refuse = [&result]
    {
        result.clear();
        return juce::String ("Error");
    };
    if (! file.existsAsFile())
        return refuse();
    const auto parsed = xmlsafe::parseFile (file, documentLimits());
    if (parsed.element == nullptr || ! result.fromXml (*parsed.element))
        return refuse();
    return {};
}

juce::String readAudioPath (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    const auto parsed = xmlsafe::parseFile (file, documentLimits());
    if (parsed.element == nullptr || ! parsed.element->hasTagName ("Analysis"))
        return {};
    return parsed.element->getStringAttribute ("AudioPath");
}

juce::String save (const juce::File& file, const AnalysisResult& result, const juce::String& audioPath, bool synced)
{
    const auto element = result.toXml();
    if (audioPath.isNotEmpty())
        element->setAttribute ("AudioPath", audioPath);
    if (! file.getParentDirectory().createDirectory())
        return "Error";
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    if (synced)
        return element->writeTo (file, format) ? juce::String() : juce::String ("Error");

    // The same replacement without the sync the framework's writer ends
    // with: the text goes whole into a new temporary file beside the
    // document, which then takes the document's place. Written with the
    // system's calls: an import writes its documents by the hundred
    // thousand, and the framework's temporary file and stream looked the
    // files up again a dozen times each.
    juce::MemoryOutputStream text;
    element->writeTo (text, format);
    const auto target = file.getFullPathName();
    const auto temporary = target + ".tmp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    const int fd = ::open (temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return "Error";
    const auto* data = static_cast<const char*> (text.getData());
    size_t left = text.getDataSize();
    bool written = true;
    while (left > 0 && written)
    {
        const auto n = ::write (fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
        {
            data += n;
            left -= (size_t) n;
        }
    }
    written = ::close (fd) == 0 && written;
    if (! written || ::rename (temporary.toRawUTF8(), target.toRawUTF8()) != 0)
    {
        ::unlink (temporary.toRawUTF8());
        return "Error";
    }
    return {};
}

bool syncFileSystemsOf (const std::vector<juce::File>& folders)
{
    bool all = true;
    std::vector<dev_t> synced;
    for (const auto& folder : folders)
    {
        struct stat info {};
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        {
            all = false;
            continue;
        }
        if (std::find (synced.begin(), synced.end(), info.st_dev) != synced.end())
            continue;
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
        {
            all = false;
            continue;
        }
        all = ::syncfs (fd) == 0 && all;
        ::close (fd);
        synced.push_back (info.st_dev);
    }
    return all;
}
}
}
