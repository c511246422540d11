#include <mapped/mapped_Circuit.h>
#include <mapped/mapped_Plugin.h>

#include <benchmark/benchmark.h>

namespace
{
const char* const document = R"(<graph plugin="mapped" name="Bench">
  <objects>
    <object id="1" name="inverter" classname="LogicInvert"><port name="on" value="on"/></object>
    <object id="2" name="action" classname="LogicActionTrigger"><port name="action" value="SetLogic"/></object>
    <object id="3" name="command" classname="CommandSink"/>
  </objects>
  <flow-connections>
    <connection id="10" source-object-id="1" source-name="output" destination-object-id="2" destination-name="logic"/>
    <connection id="11" source-object-id="2" source-name="output" destination-object-id="3" destination-name="input"/>
  </flow-connections>
</graph>)";

void count (const control::ControlCommand&, void* user) { ++*static_cast<long*> (user); }

void BM_CircuitEvent (benchmark::State& state)
{
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    mapped::setPlugin (plugin.get());
    mapping::Circuit circuit;
    circuit.load (document);
    long commands = 0;
    circuit.setCommandCallback (&count, &commands);
    auto* inverter = dynamic_cast<mapping::LogicInvert*> (circuit.findChip ("inverter"));
    bool v = false;
    for (auto _ : state)
    {
        inverter->input->setValue (v);
        v = ! v;
    }
    benchmark::DoNotOptimize (commands);
    circuit.clearCommandCallback();
    mapped::setPlugin (nullptr);
}
BENCHMARK (BM_CircuitEvent);

void BM_LoadDocument (benchmark::State& state)
{
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    mapped::setPlugin (plugin.get());
    for (auto _ : state)
    {
        mapping::Circuit circuit;
        benchmark::DoNotOptimize (circuit.load (document));
    }
    mapped::setPlugin (nullptr);
}
BENCHMARK (BM_LoadDocument);
}
