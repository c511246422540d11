#include <rec/rec_RecordingRepair.h>

#include <cstring>

namespace rec
{
namespace
{
uint32_t little32 (const uint8_t* p)
{
    return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24;
}

void putLittle32 (uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}
} // namespace

bool repairCutRecording (const juce::File& file)
{
    const auto fileSize = file.getSize();
    if (fileSize < 44 || fileSize > (juce::int64) 0xFFFFFFFFu)
        return false;
    // The chunks before the audio: the recorder's are a few hundred bytes.
    juce::MemoryBlock head;
    {
        juce::FileInputStream in (file);
        if (in.failedToOpen())
            return false;
        in.readIntoMemoryBlock (head, 65536);
    }
    const auto* bytes = static_cast<const uint8_t*> (head.getData());
    if (head.getSize() < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return false;
    uint32_t blockAlign = 0;
    size_t at = 12;
    while (at + 8 <= head.getSize())
    {
        const auto size = little32 (bytes + at + 4);
        if (std::memcmp (bytes + at, "fmt ", 4) == 0 && at + 8 + 14 <= head.getSize())
            blockAlign = (uint32_t) bytes[at + 8 + 12] | (uint32_t) bytes[at + 8 + 13] << 8;
        if (std::memcmp (bytes + at, "data", 4) == 0)
        {
            if (blockAlign == 0)
                return false;
            const auto dataStart = (juce::int64) at + 8;
            const auto held = (fileSize - dataStart) / blockAlign * blockAlign;
            if ((juce::int64) size >= held)
                return false;
            uint8_t sizes[4];
            juce::FileOutputStream out (file);
            if (out.failedToOpen())
                return false;
            putLittle32 (sizes, (uint32_t) (dataStart + held - 8));
            bool written = out.setPosition (4) && out.write (sizes, 4);
            putLittle32 (sizes, (uint32_t) held);
            written = written && out.setPosition ((juce::int64) at + 4) && out.write (sizes, 4);
            out.flush();
            return written && out.getStatus().wasOk();
        }
        at += 8 + (size_t) size + (size & 1);
    }
    return false;
}

juce::Array<juce::File> repairCutRecordings (const juce::File& folder)
{
    juce::Array<juce::File> repaired;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav;*.WAV"))
        if (repairCutRecording (file))
            repaired.add (file);
    return repaired;
}
} // namespace rec
