#pragma once

// An effect whose sound is an audio unit, with one value tweak per parameter.
// While idle, the unit runs on a copy of the block in the shared scratch
// buffer, so its oscillators and filters go on while the block passes
// untouched; a block that does not fit the scratch buffer (more than 4
// channels or more frames than it holds) is left alone and the unit not run.

#include <fx/fx_Fx.h>

#include <atomic>
#include <memory>
#include <vector>

namespace fx
{
class UnitFx : public Fx
{
public:
    /** Takes the unit and the wrapper; the tweaks are sized by the wrapper. */
    UnitFx (const std::string& name, std::unique_ptr<audio::Unit> unit, std::unique_ptr<ParametersWrapper> wrapper);
    ~UnitFx() override;

    void setIdle (bool idle) override { idleFlag.store (idle, std::memory_order_relaxed); }
    bool isIdle() const noexcept { return idleFlag.load (std::memory_order_relaxed); }

    core::Ref<CombinableTweak::Combinator> createCombinator (int index) override;

    audio::Unit& getUnit() const noexcept { return *unit; }

protected:
    void configureBusesImpl (audio::BusLayout& layout) override { unit->configureBuses (layout); }
    void prepareImpl (const audio::ProcessSetup& setup) override { unit->prepare (setup); }
    void processImpl (audio::ProcessContext& context) override;
    void releaseImpl() override { unit->release(); }

    std::unique_ptr<audio::Unit> unit;
    std::vector<MultiTweak<1>> tweaks;

private:
    std::atomic<bool> idleFlag { true };
};
}
