#pragma once

// The effects a mini-effect slot offers: eleven effect kinds, each built as a
// micro multi-effect (one switch, a depth and an amount control) around a new
// effect of the kind, and two alternative catalogues of the presets offered
// per kind. In catalogue 0 the depth control moves everything; catalogue 1
// gives the amount control parameters of its own.
//
// A preset's sheet configures the holder's whole chain (which parameters the
// controls move and along which curves, and the fixed values). The factory
// is used on the message thread while the slots are built.

#include <druvo/mixer/druvo_MiniFx.h>

#include <fx/fx_MacroFx.h>

#include <core/core_RefCounted.h>

#include <functional>
#include <map>
#include <memory>

namespace druvo
{
/** One preset: constant data of the program. */
struct MiniFxPreset
{
    const unsigned char* sheet = nullptr;
    int sheetSize = 0;
    char name[16] {};
    /** The slot treats the effect as idle while its first idleControlCount controls are all 0.0. */
    bool checksIdle = false;
    /** The effect panel rests both controls at 0.5 instead of 0.0 (false in every preset). */
    bool centredControls = false;
    /** The slot builds a micro multi-effect for the preset (true in every preset). */
    bool hasEffect = true;
    int idleControlCount = 1;
};

struct MiniFxCatalogueEntry
{
    const MiniFxPreset* presets = nullptr;
    int count = 0;
};

/** Kind to its presets, iterated in ascending kind. */
using MiniFxCatalogue = std::map<int, MiniFxCatalogueEntry>;

class MiniFxFactory
{
public:
    enum Kind { lowPass = 0, hiPass, delay, phaser, flanger, tremolo, autoFilter, bitCrusher, noise, brake, loopRoll, kindCount };

    /** Fills the two catalogues (an array of two, owned by the caller, who
        keeps them beyond the factory). An existing entry of a kind stays. */
    explicit MiniFxFactory (MiniFxCatalogue* catalogues);
    ~MiniFxFactory();

    /** A new holder around a new effect of the kind; null for a kind outside
        0..10 or when it cannot be allocated. */
    core::Ref<fx::MultiMicroFx<2>> createMicroFx (int kind) const;

    /** Loads the sheet into the holder's macro member; false (holder
        unchanged) when the sheet is rejected. */
    bool applyPreset (fx::MicroFx& micro, const void* sheet, int sheetSize) const;

    /** Catalogue 0 or 1. */
    MiniFxCatalogue& getCatalogue (int k) const;

    /** The presets of a kind in one catalogue (also without a factory). */
    static MiniFxCatalogueEntry presetsOf (int catalogue, int kind);

private:
    MiniFxCatalogue* catalogues;
    std::map<int, std::function<fx::Fx*()>> creators;
};

/** The factory as what a mini-effect slot builds its effects from: each
    catalogue's presets in ascending kind. */
class MiniFxFactorySource final : public MiniFx::CatalogueSource
{
public:
    explicit MiniFxFactorySource (const MiniFxFactory& f) : factory (f) {}

    std::vector<MiniFx::CatalogueEntry> getCatalogueEntries (int catalogue) override;
    core::Ref<fx::MultiMicroFx<2>> createMicroFx (int kind) override { return factory.createMicroFx (kind); }
    bool applyPreset (fx::MultiMicroFx<2>& holder, const unsigned char* sheet, int size) override
    {
        return factory.applyPreset (holder, sheet, size);
    }

private:
    const MiniFxFactory& factory;
};
}

namespace druvo
{
/** Makes the mini-effect catalogue of the session's slots; the edition names
    its creator once for the process. */
class MiniFxFactoryCreator
{
public:
    virtual ~MiniFxFactoryCreator() = default;
    virtual std::unique_ptr<MiniFxFactory> createMiniFxFactory (MiniFxCatalogue* catalogues) = 0;

    /** The process's creator: the installed one, else the full one. */
    static MiniFxFactoryCreator& current();
    /** Installs a creator (not owned; it must outlive its use); null restores the full one. */
    static void setCurrent (MiniFxFactoryCreator* creator) noexcept;
};

/** Every effect kind with both catalogues. */
class FullMiniFxFactoryCreator final : public MiniFxFactoryCreator
{
public:
    std::unique_ptr<MiniFxFactory> createMiniFxFactory (MiniFxCatalogue* catalogues) override
    {
        return std::make_unique<MiniFxFactory> (catalogues);
    }
};
} // namespace druvo
