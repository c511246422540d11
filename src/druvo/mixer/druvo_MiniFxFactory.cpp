#include <druvo/mixer/druvo_MiniFxFactory.h>

#include <druvo/mixer/druvo_MiniFxPresets.h>

#include <core/core_InstalledOrDefault.h>

#include <audio/audio_ModulatedUnits.h>
#include <fx/fx_DspFx.h>
#include <fx/fx_ModulationFx.h>
#include <fx/fx_TextureFx.h>
#include <fx/fx_TweakSheet.h>
#include <xfx/xfx_DelayDsp.h>
#include <xfx/xfx_FlangerDsp.h>
#include <xfx/xfx_HiPassDsp.h>
#include <xfx/xfx_LowPassDsp.h>

#include <array>
#include <cstring>
#include <new>

namespace druvo
{
namespace
{
// The shared DSP host configuration: 44100 Hz, two channels, tempo 120.
const xfx::DspConfig dspConfig { 44100, 2, 120.0f };

fx::Fx* createEffect (int kind)
{
    switch (kind)
    {
        case MiniFxFactory::lowPass: return new fx::DspFx (std::make_unique<xfx::LowPassDsp> (dspConfig));
        case MiniFxFactory::hiPass: return new fx::DspFx (std::make_unique<xfx::HiPassDsp> (dspConfig));
        case MiniFxFactory::delay: return new fx::DspFx (std::make_unique<xfx::DelayDsp> (dspConfig));
        case MiniFxFactory::phaser: return new fx::PhaserFx (std::make_unique<audio::PhaserUnit> (2));
        case MiniFxFactory::flanger: return new fx::DspFx (std::make_unique<xfx::FlangerDsp> (dspConfig));
        case MiniFxFactory::tremolo: return new fx::TremoloFx (std::make_unique<audio::TremoloUnit> (2));
        case MiniFxFactory::autoFilter: return new fx::AutoFilterFx (std::make_unique<audio::AutoFilterUnit> (2));
        case MiniFxFactory::bitCrusher: return new fx::BitCrusherFx (std::make_unique<audio::BitCrusherUnit> (2));
        case MiniFxFactory::noise: return new fx::NoiseFx (std::make_unique<audio::NoiseUnit> (2));
        case MiniFxFactory::brake: return new fx::BrakeFx (std::make_unique<audio::BrakeUnit> (2));
        case MiniFxFactory::loopRoll: return new fx::LoopRollFx (std::make_unique<audio::LoopRollUnit> (2));
        default: return nullptr;
    }
}

/** A holder around a new effect (taken by the holder's reference); null for
    no effect or when either cannot be allocated. */
core::Ref<fx::MultiMicroFx<2>> holderAround (const std::function<fx::Fx*()>& create)
{
    try
    {
        fx::Fx* raw = create();
        if (raw == nullptr)
            return {};
        core::Ref<fx::Fx> inner (raw);
        return core::Ref<fx::MultiMicroFx<2>> (new fx::MultiMicroFx<2> (*inner));
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

/** The preset records and their sheets of both catalogues, written once. */
struct Catalogues
{
    struct Kind
    {
        std::vector<MiniFxPreset> presets;
    };

    std::array<std::array<Kind, MiniFxFactory::kindCount>, 2> kinds;
    std::vector<std::vector<unsigned char>> sheets;

    Catalogues()
    {
        sheets.reserve (28);
        for (int k = 0; k < 2; ++k)
        {
            std::array<core::Ref<fx::MultiMicroFx<2>>, MiniFxFactory::kindCount> holders;
            for (const auto& table : minifx::presetTables (k))
            {
                auto& holder = holders[(std::size_t) table.kind];
                if (holder == nullptr)
                    holder = holderAround ([&table] { return createEffect (table.kind); });
                if (holder == nullptr)
                    throw std::bad_alloc();
                sheets.push_back (fx::writeTweakSheet (minifx::presetRecords (table, holder->getMacroFx()), 2));
                MiniFxPreset preset;
                preset.sheet = sheets.back().data();
                preset.sheetSize = static_cast<int> (sheets.back().size());
                std::strncpy (preset.name, table.name.c_str(), sizeof (preset.name) - 1);
                preset.checksIdle = table.checksIdle;
                preset.centredControls = false;
                preset.hasEffect = true;
                preset.idleControlCount = table.idleControlCount;
                kinds[(std::size_t) k][(std::size_t) table.kind].presets.push_back (preset);
            }
        }
    }

    static const Catalogues& get()
    {
        static const Catalogues catalogues;
        return catalogues;
    }
};
} // namespace

MiniFxCatalogueEntry MiniFxFactory::presetsOf (int catalogue, int kind)
{
    if (catalogue < 0 || catalogue > 1 || kind < 0 || kind >= kindCount)
        return {};
    const auto& presets = Catalogues::get().kinds[(std::size_t) catalogue][(std::size_t) kind].presets;
    return { presets.data(), static_cast<int> (presets.size()) };
}

MiniFxFactory::MiniFxFactory (MiniFxCatalogue* c) : catalogues (c)
{
    for (int kind = 0; kind < kindCount; ++kind)
    {
        if (catalogues != nullptr)
            for (int k = 0; k < 2; ++k)
                catalogues[k].emplace (kind, presetsOf (k, kind));
        creators.emplace (kind, [kind] { return createEffect (kind); });
    }
}

MiniFxFactory::~MiniFxFactory() = default;

core::Ref<fx::MultiMicroFx<2>> MiniFxFactory::createMicroFx (int kind) const
{
    const auto creator = creators.find (kind);
    if (creator == creators.end())
        return {};
    return holderAround (creator->second);
}

bool MiniFxFactory::applyPreset (fx::MicroFx& micro, const void* sheet, int sheetSize) const
{
    if (sheet == nullptr || sheetSize <= 0)
        return false;
    return fx::loadTweakSheet (sheet, static_cast<std::size_t> (sheetSize), micro.getMacroFx());
}

MiniFxCatalogue& MiniFxFactory::getCatalogue (int k) const
{
    return catalogues[k == 1 ? 1 : 0];
}

std::vector<MiniFx::CatalogueEntry> MiniFxFactorySource::getCatalogueEntries (int catalogue)
{
    std::vector<MiniFx::CatalogueEntry> entries;
    if (catalogue != 0 && catalogue != 1)
        return entries;
    for (const auto& [kind, entry] : factory.getCatalogue (catalogue))
        for (int i = 0; i < entry.count; ++i)
        {
            const auto& preset = entry.presets[i];
            MiniFx::CatalogueEntry e;
            e.kind = kind;
            e.sheet = preset.sheet;
            e.sheetSize = preset.sheetSize;
            e.name = std::string (preset.name, strnlen (preset.name, sizeof (preset.name)));
            e.checksIdle = preset.checksIdle;
            e.centredControls = preset.centredControls;
            e.hasEffect = preset.hasEffect;
            e.idleControlCount = preset.idleControlCount;
            entries.push_back (std::move (e));
        }
    return entries;
}
}

namespace druvo
{
using MiniFxCreatorChoice = core::InstalledOrDefault<MiniFxFactoryCreator, FullMiniFxFactoryCreator>;

MiniFxFactoryCreator& MiniFxFactoryCreator::current() { return MiniFxCreatorChoice::current(); }
void MiniFxFactoryCreator::setCurrent (MiniFxFactoryCreator* creator) noexcept { MiniFxCreatorChoice::install (creator); }
} // namespace druvo
