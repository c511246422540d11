#include "fx_TestEffects.h"

#include <fx/fx_TweakSheet.h>
#include <fx/fx_Tweaks.h>

#include <cstring>
#include <functional>

using namespace fx;

namespace
{
struct Entry
{
    std::string name;
    int channel;
    double value;
};

void putWord (std::vector<unsigned char>& b, std::size_t at, std::uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t> (i)] = static_cast<unsigned char> (w >> (8 * i));
}

std::vector<unsigned char> makeSheet (const std::vector<Entry>& entries)
{
    const std::size_t n = entries.size();
    std::vector<unsigned char> b (24 + 80 * n + 8, 0);
    putWord (b, 0, static_cast<std::uint32_t> (b.size()));
    putWord (b, 4, 24);
    putWord (b, 8, 256);
    putWord (b, 12, 2);
    putWord (b, 16, static_cast<std::uint32_t> (n));
    putWord (b, 20, static_cast<std::uint32_t> (80 * n));
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t r = 24 + 80 * i;
        putWord (b, r, 0xDEADBEEF);
        putWord (b, r + 4, static_cast<std::uint32_t> (entries[i].channel));
        std::memcpy (&b[r + 8], entries[i].name.data(), std::min<std::size_t> (entries[i].name.size(), 64));
        std::uint64_t bits;
        std::memcpy (&bits, &entries[i].value, 8);
        for (int k = 0; k < 8; ++k)
            b[r + 72 + static_cast<std::size_t> (k)] = static_cast<unsigned char> (bits >> (8 * k));
    }
    const std::size_t t = 24 + 80 * n;
    putWord (b, t, 8);
    putWord (b, t + 4, tweakSheetChecksum (&b[24], 80 * n));
    return b;
}

void refreshChecksum (std::vector<unsigned char>& b)
{
    const std::size_t n = b.size() - 32;
    putWord (b, 24 + n + 4, tweakSheetChecksum (&b[24], n));
}

// A two-channel "Amount" and a single "Gain".
class TwoChannel : public Tweakable
{
public:
    int getNumTweaks() const override { return 2; }
    const TweakInfo& getTweakInfo (int index) const override
    {
        static const std::vector<TweakInfo> infos = { { "Amount", 1, 0, 3, 0.0, 2, 0 }, { "Gain", 1, 0, 3, 0.0, 1, 0 } };
        return infos.at (static_cast<std::size_t> (index));
    }
    Tweak& getTweak (int index) override
    {
        if (index == 0)
            return amount;
        if (index == 1)
            return gain;
        return InvalidTweak::instance;
    }
    void setTweak (int index, const Tweak& t) override
    {
        getTweak (index).copyFrom (t);
        ++sets;
        notifyChanged();
    }
    std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }

    MultiTweak<2> amount;
    MultiTweak<1> gain;
    int sets = 0;
};
}

TEST (TweakSheets, Checksum)
{
    EXPECT_EQ (tweakSheetChecksum ("123456789", 9), 0x31C3);
    EXPECT_EQ (tweakSheetChecksum ("", 0), 0);
}

TEST (TweakSheets, RecordsAreAppliedInOrderByExactName)
{
    TwoChannel target;
    fxtest::CountingListener listener;
    target.addListener (&listener);
    const auto sheet = makeSheet ({
        { "Amount", 1, 0.75 },   // only the second value
        { "Gain", 0, 0.1 },
        { "gain", 0, 0.9 },      // names are matched exactly
        { "Unknown", 0, 0.5 },   // skipped
        { "Gain", 0, 0.3 },      // later records win
    });
    EXPECT_TRUE (loadTweakSheet (sheet.data(), sheet.size(), target));
    EXPECT_EQ (target.amount.getValue (0), 0.0);
    EXPECT_EQ (target.amount.getValue (1), 0.75);
    EXPECT_EQ (target.gain.getValue(), 0.3);
    EXPECT_EQ (target.sets, 3);
    EXPECT_EQ (listener.calls.load(), 3); // record by record
    target.removeListener (&listener);

    EXPECT_EQ (findTweakByName (target, "Gain"), 1);
    EXPECT_EQ (findTweakByName (target, "Gai"), -1);
}

TEST (TweakSheets, SizesOfALargeSheet)
{
    std::vector<Entry> entries (191, { "Gain", 0, 0.5 });
    const auto sheet = makeSheet (entries);
    EXPECT_EQ (sheet.size(), 15312u);
    juce::MemoryInputStream stream (sheet.data(), sheet.size(), false);
    TweakSheetModel model;
    ASSERT_TRUE (model.read (stream));
    EXPECT_EQ (model.getHeader().totalSize, 15312u);
    EXPECT_EQ (model.getHeader().recordsSize, 15280u);
    EXPECT_EQ (model.getRecords().size(), 191u);
    EXPECT_EQ (model.getRecords()[0].marker, 0xDEADBEEFu);
}

TEST (TweakSheets, BadSheetsAreRejectedAndChangeNothing)
{
    const auto good = makeSheet ({ { "Gain", 0, 0.5 }, { "Amount", 1, 0.25 } });
    struct Case
    {
        const char* name;
        std::function<void (std::vector<unsigned char>&)> spoil;
    };
    const Case cases[] = {
        { "31 bytes", [] (auto& b) { b.resize (31); } },
        { "empty", [] (auto& b) { b.clear(); } },
        { "checksum off by one", [] (auto& b) { b[b.size() - 4] ^= 1; } },
        { "checksum high half set", [] (auto& b) { b[b.size() - 1] = 1; } },
        { "version 255", [] (auto& b) { putWord (b, 8, 255); } },
        { "header size 23", [] (auto& b) { putWord (b, 4, 23); } },
        { "count 0", [] (auto& b) { putWord (b, 16, 0); } },
        { "records of 79 bytes", [] (auto& b) { putWord (b, 20, 158); } },
        { "records size 0xFFFFFFF0", [] (auto& b) { putWord (b, 20, 0xFFFFFFF0u); putWord (b, 16, 0xFFFFFFF0u / 80); } },
        { "records beyond the block", [] (auto& b) { putWord (b, 20, 240); putWord (b, 16, 3); } },
        { "trailer size 9", [] (auto& b) { putWord (b, b.size() - 8, 9); } },
        { "trailer cut off", [] (auto& b) { b.resize (b.size() - 1); } },
        { "name without a NUL", [] (auto& b) { std::memset (&b[24 + 80 + 8], 'x', 64); refreshChecksum (b); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bad = good;
        c.spoil (bad);
        TwoChannel target;
        EXPECT_FALSE (loadTweakSheet (bad.data(), bad.size(), target));
        EXPECT_EQ (target.sets, 0);
        EXPECT_EQ (target.gain.getValue(), 0.0);
        EXPECT_EQ (target.amount.getValue (1), 0.0);
    }

    TwoChannel target;
    EXPECT_FALSE (loadTweakSheet (nullptr, 100, target));
    juce::Random random (23);
    for (int i = 0; i < 200; ++i)
    {
        std::vector<unsigned char> noise (static_cast<std::size_t> (random.nextInt (400)));
        for (auto& byte : noise)
            byte = static_cast<unsigned char> (random.nextInt (256));
        EXPECT_FALSE (loadTweakSheet (noise.data(), noise.size(), target));
    }
    EXPECT_EQ (target.sets, 0);
}

TEST (TweakSheets, AChannelOutsideATweakIsIgnored)
{
    TwoChannel target;
    const auto sheet = makeSheet ({ { "Amount", 5, 0.5 }, { "Amount", -1, 0.5 }, { "Gain", 1, 0.4 } });
    EXPECT_TRUE (loadTweakSheet (sheet.data(), sheet.size(), target));
    EXPECT_EQ (target.amount.getValue (0), 0.0);
    EXPECT_EQ (target.amount.getValue (1), 0.0);
    EXPECT_EQ (target.gain.getValue(), 0.4); // a single value ignores the channel
}

TEST (TweakSheets, ASheetPresetsAnEffectAndItsTimeOptions)
{
    fxtest::TestFx effect;
    const auto sheet = makeSheet ({ { "Mix", 0, 0.8 }, { "RateBeatDivisions", 0, 1.0 }, { "Enabled", 0, 1.0 } });
    EXPECT_TRUE (loadTweakSheet (sheet.data(), sheet.size(), effect));
    EXPECT_EQ (effect.getTweak (1).getValue(), 0.8);
    EXPECT_EQ (effect.getTweakText (2, 0), "true");
    EXPECT_EQ (effect.getTweakText (3 + TimeTweaks::divisionOption, 0), "16");
}
