// A 300-component skin with 200 bound components carrying event scripts and a
// head script: building it, and one control broadcast reaching its bound
// component and the script handler registered for it.

#include "maquillage_BenchFramework.h"

#include <maquillage/maquillage_GuiActionManager.h>
#include <maquillage/maquillage_LayoutManager.h>

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <services/services_Services.h>

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace
{
struct Aliases : control::AliasTranslator
{
    bool translate (const juce::String& alias, control::ControlAddress& out) override
    {
        auto it = toAddress.find (alias);
        if (it == toAddress.end())
            return false;
        out = it->second;
        return true;
    }
    juce::String translate (const control::ControlAddress& address) override
    {
        auto it = toAlias.find (address);
        return it != toAlias.end() ? it->second : juce::String();
    }
    void registerControls (control::Controllable&) override {}
    void addAlias (const juce::String& alias, const control::ControlAddress& address) override
    {
        toAddress[alias] = address;
        toAlias[address] = alias;
    }
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override {}

    std::map<juce::String, control::ControlAddress> toAddress;
    std::map<control::ControlAddress, juce::String> toAlias;
};

Aliases& aliases()
{
    static Aliases a = []
    {
        Aliases made;
        for (int i = 0; i < 200; ++i)
            made.addAlias ("fam(Player)[0x1].Control" + juce::String (i),
                           control::ControlAddress (1, 1, (juce::uint8) (i % 250 + 1)));
        return made;
    }();
    return a;
}

juce::File bindingSkin()
{
    static const juce::File file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("maquillage-bench-bindings.xml");
        juce::String body;
        for (int row = 0; row < 30; ++row)
        {
            body << "<block id='row" << row << "' class='row'>";
            for (int cell = 0; cell < 9; ++cell)
            {
                const int n = row * 9 + cell;
                if (n < 200)
                    body << "<button id='b" << n << "' class='cell' controlAddress='fam(Player)[0x1].Control" << n
                         << "' onClick='clicked(" << n << ")' onMouseEnter='hover(\"b" << n << "\")'/>";
                else
                    body << "<block id='b" << n << "' class='cell'>Label</block>";
            }
            body << "</block>";
        }
        f.replaceWithText ("<application><head><style><row width='100%' height='24' yPositionning='top'/>"
                           "<cell width='40' height='20' xPositionning='left'/></style>"
                           "<script>var clicks = 0; function clicked(n) { clicks += n; }"
                           " function hover(id) { var c = getComponent(id); }"
                           " var heard = 0; function onLevel(alias, value) { heard += value; }"
                           " registerCommandHandler('fam(Player)[0x1].Control7', 'onLevel');</script>"
                           "</head><body>" + body + "</body></application>");
        return f;
    }();
    return file;
}

void BuildSkinWithBindingsAndScripts (benchmark::State& state)
{
    maquillage::bench::framework();
    maquillage::bench::Window window;
    maquillage::LayoutManager manager;
    manager.initialise (&window, nullptr, 0, 0, false, true);
    manager.setAliasRegistry (&aliases());
    for (auto _ : state)
    {
        manager.clearLayout (true, true, true);
        if (manager.openLayout (bindingSkin().getFullPathName(), true, true, true) != 0)
            state.SkipWithError ("the skin did not load");
        manager.setAliasRegistry (&aliases());
    }
}
BENCHMARK (BuildSkinWithBindingsAndScripts)->Unit (benchmark::kMillisecond);

void BroadcastReachesComponentAndHandler (benchmark::State& state)
{
    maquillage::bench::framework();
    control::ControlCenter centre;
    program::setControlCenter (&centre);
    auto& engine = *maquillage::GuiActionManager::getInstance();
    engine.setControlCenter (&centre);
    maquillage::bench::Window window;
    maquillage::LayoutManager manager;
    manager.initialise (&window, nullptr, 0, 0, false, true);
    manager.setAliasRegistry (&aliases());
    manager.openLayout (bindingSkin().getFullPathName(), true, true, true);
    manager.setAliasRegistry (&aliases());

    const control::ControlAddress address (1, 1, 8);
    bool on = false;
    for (auto _ : state)
    {
        on = ! on;
        centre.broadcastState ({ address, control::ControlValue::normal (on ? 0.75 : 0.25) });
    }
    if (manager.evaluateScript ("heard > 0") != "true")
        state.SkipWithError ("the handler was not called");

    engine.setControlCenter (nullptr);
    program::setControlCenter (nullptr);
}
BENCHMARK (BroadcastReachesComponentAndHandler)->Unit (benchmark::kMicrosecond);
}
