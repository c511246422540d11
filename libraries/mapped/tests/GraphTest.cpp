#include <mapped/mapped_ActionTrigger.h>
#include <mapped/mapped_Circuit.h>
#include <mapped/mapped_KeyboardEventSource.h>
#include <mapped/mapped_Plugin.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

using namespace graph;

namespace
{
const char* const minimalDocument = R"(<graph plugin="mapped" name="Untitled">
  <objects>
    <object id="1" name="inverter" classname="LogicInvert" bounds="444 391 200 137" minimized="0">
      <port name="input" value="off"/>
      <port name="on" value="on"/>
    </object>
    <object id="8" name="event" classname="KeyboardEventSource" bounds="10 10 200 100" minimized="0"/>
  </objects>
  <flow-connections>
    <connection id="16" source-object-id="8" source-name="output" destination-object-id="1" destination-name="input"/>
  </flow-connections>
</graph>)";

const char* const triggerDocument = R"(<graph plugin="mapped" name="Toggle">
  <objects>
    <object id="1" name="inverter" classname="LogicInvert"><port name="on" value="on"/></object>
    <object id="2" name="action" classname="LogicActionTrigger"><port name="action" value="SetLogic"/></object>
    <object id="3" name="command" classname="CommandSink"/>
    <object id="4" name="other" classname="SelectorActionTrigger"/>
  </objects>
  <flow-connections>
    <connection id="10" source-object-id="1" source-name="output" destination-object-id="2" destination-name="logic"/>
    <connection id="11" source-object-id="2" source-name="output" destination-object-id="3" destination-name="input"/>
    <connection id="12" source-object-id="4" source-name="output" destination-object-id="3" destination-name="input"/>
  </flow-connections>
</graph>)";

const char* const loopDocument = R"(<graph plugin="mapped" name="Loop">
  <objects>
    <object id="1" name="a" classname="LogicInvert"/>
    <object id="2" name="b" classname="LogicInvert"/>
  </objects>
  <flow-connections>
    <connection id="3" source-object-id="1" source-name="output" destination-object-id="2" destination-name="input"/>
    <connection id="4" source-object-id="2" source-name="output" destination-object-id="1" destination-name="input"/>
  </flow-connections>
</graph>)";

class GraphTest : public ::testing::Test
{
protected:
    core::Ref<mapped::Plugin> plugin { new mapped::Plugin };
    SingleGraphPluginFactory factory { plugin.get() };
};

TEST_F (GraphTest, MinimalDocumentLoadsAndRuns)
{
    GraphDocumentReader reader (factory);
    ASSERT_TRUE (reader.read (minimalDocument)) << reader.getError();
    auto model = reader.getModel();
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getName(), juce::String ("Untitled"));

    EXPECT_EQ (model->getNumObjects(), 2);
    EXPECT_EQ (model->getNumFlowConnections(), 1);
    EXPECT_TRUE (reader.getProblems().isEmpty());

    auto inverter = model->findObjectByName ("inverter");
    ASSERT_NE (inverter, nullptr);
    auto* chip = dynamic_cast<mapping::LogicInvert*> (inverter->getObjectChip());
    ASSERT_NE (chip, nullptr);
    EXPECT_FALSE (chip->output->getValue()); // nothing has computed yet

    // An event whose key is not held down gives "off", which the inverter
    // turns into "on".
    auto* source = dynamic_cast<control::KeyboardEventSource*> (model->findObjectByName ("event")->getObjectChip());
    ASSERT_NE (source, nullptr);
    source->setInputEvent (control::KeyboardEvent (juce::KeyPress ('Q')));
    EXPECT_TRUE (chip->output->getValue());
    EXPECT_EQ (inverter->getPortValue ("output"), juce::String ("on"));
    EXPECT_EQ (model->findObjectByName ("event")->getPortValue ("input"), juce::String ("Q"));
}

void collect (const control::ControlCommand& c, void* user) { static_cast<std::vector<control::ControlCommand>*> (user)->push_back (c); }

TEST_F (GraphTest, CommandsFlowToTheSink)
{
    GraphDocumentReader reader (factory);
    ASSERT_TRUE (reader.read (triggerDocument)) << reader.getError();
    auto model = reader.getModel();
    EXPECT_EQ (model->getNumObjects(), 3);
    EXPECT_EQ (model->getNumFlowConnections(), 2);
    EXPECT_TRUE (reader.getProblems().joinIntoString ("\n").contains ("SelectorActionTrigger"));

    auto* sink = dynamic_cast<control::CommandSink*> (model->findObjectByName ("command")->getObjectChip());
    auto* action = dynamic_cast<control::LogicActionTrigger*> (model->findObjectByName ("action")->getObjectChip());
    auto* inverter = dynamic_cast<mapping::LogicInvert*> (model->findObjectByName ("inverter")->getObjectChip());
    ASSERT_TRUE (sink != nullptr && action != nullptr && inverter != nullptr);

    std::vector<control::ControlCommand> received;
    sink->setCallback (&collect, &received);
    action->prototype->setCommand (control::ControlCommand (control::ControlAddress (1, 2, 7)), false);
    inverter->input->setValue (false);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0].toString(), juce::String ("@ctl[0x1][0x2][][0x7] .= SetLogic(true)"));
    sink->clearCallback();

    // What the writer writes reads back to the same graph.
    const auto text = GraphDocumentWriter::write (*model, "mapped");
    GraphDocumentReader again (factory);
    ASSERT_TRUE (again.read (text)) << again.getError();
    EXPECT_EQ (again.getModel()->getNumObjects(), 3);
    EXPECT_EQ (again.getModel()->getNumFlowConnections(), 2);
    EXPECT_TRUE (again.getProblems().isEmpty());
    EXPECT_EQ (again.getModel()->findObjectByName ("action")->getPortValue ("action"), juce::String ("SetLogic"));
}

TEST_F (GraphTest, ALoopIsRefused)
{
    GraphDocumentReader reader (factory);
    EXPECT_FALSE (reader.read (loopDocument));
    EXPECT_EQ (reader.getModel(), nullptr);
    EXPECT_TRUE (reader.getError().contains ("loop")) << reader.getError();
}

TEST_F (GraphTest, MalformedDocumentsLoadNothing)
{
    const juce::String full (triggerDocument);
    const juce::String texts[] = { "", "not xml at all", full.substring (0, full.length() / 2), "<graph" };
    for (const auto& t : texts)
    {
        TANDRO_TRACE_ROW (texts, t);
        GraphDocumentReader reader (factory);
        EXPECT_FALSE (reader.read (t)) << t;
        EXPECT_EQ (reader.getModel(), nullptr);
        EXPECT_TRUE (reader.getError().isNotEmpty());
    }

    // No objects element: nothing is read, connections included.
    GraphDocumentReader reader (factory);
    ASSERT_TRUE (reader.read (R"(<graph plugin="other"><flow-connections><connection id="1"/></flow-connections></graph>)"));
    EXPECT_EQ (reader.getModel()->getNumObjects(), 0);
    EXPECT_EQ (reader.getModel()->getNumFlowConnections(), 0);
}

TEST_F (GraphTest, CatalogueNamesAndOrder)
{
    const auto& names = mapped::getCatalogueNames();
    ASSERT_EQ (names.size(), 72);
    EXPECT_EQ (names[0], juce::String ("ActionTrigger"));
    EXPECT_EQ (names[71], juce::String ("IntegerSign"));

    const auto& listed = plugin->getClassNames();
    EXPECT_EQ (listed.size(), plugin->getNumClasses());
    EXPECT_EQ (listed[0], juce::String ("ActionTrigger"));
    EXPECT_EQ (listed[listed.size() - 1], juce::String ("SyncedInputsSwitchCommand"));
    for (int i = 1; i < listed.size(); ++i)
        EXPECT_LT (listed[i - 1].compare (listed[i]), 0);
    for (const auto& n : listed)
        EXPECT_TRUE (names.contains (n)) << n;

    std::unique_ptr<mapped::Chip> trigger (plugin->create ("ActionTrigger"));
    ASSERT_NE (trigger, nullptr);
    EXPECT_EQ (trigger->getClassName(), juce::String ("NullaryActionTrigger"));
    EXPECT_EQ (plugin->create ("NullaryActionTrigger"), nullptr);
    EXPECT_EQ (plugin->create ("Unregistered Class"), nullptr);

    // Two chips of one class share nothing.
    core::Ref<mapped::Chip> a (plugin->create ("LogicInvert")), b (plugin->create ("LogicInvert"));
    a->getMappingChip()->findInputPin ("on")->parse ("off", false);
    EXPECT_EQ (b->getMappingChip()->findInputPin ("on")->toText(), juce::String ("on"));
}

TEST_F (GraphTest, EnginePortsAndConnections)
{
    std::unique_ptr<graph_plugin::GraphEngine, std::function<void (graph_plugin::GraphEngine*)>> engine (
        plugin->createEngine(), [this] (graph_plugin::GraphEngine* e) { plugin->destroyEngine (e); });
    EXPECT_FALSE (engine->createObject ("NoSuchChip", 1));
    EXPECT_EQ (engine->getObjectChip (1), nullptr);
    ASSERT_TRUE (engine->createObject ("SwitchInvLogic", 2));
    ASSERT_TRUE (engine->createObject ("IntegerAbs", 3));
    ASSERT_TRUE (engine->createObject ("LogicInvert", 4));

    graph_plugin::PortList ports;
    engine->listPorts (2, ports);
    ASSERT_EQ (ports.size(), 4);
    const char* expected[] = { "input", "on", "outputOff", "outputOn" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (ports[i].name, juce::String (expected[i]));
        EXPECT_EQ (ports[i].kind, graph_plugin::PortDescriptor::LogicKind);
        EXPECT_EQ (ports[i].direction, i < 2 ? 1 : 2);
    }

    EXPECT_FALSE (engine->setPortValue (2, "outputOn", "on", false));
    EXPECT_EQ (engine->getPortValue (2, "outputOn"), juce::String ("off"));
    EXPECT_FALSE (engine->connectPorts (2, "outputOn", 3, "input")); // logic into int
    EXPECT_TRUE (engine->connectPorts (2, "outputOn", 4, "input"));
    EXPECT_FALSE (engine->connectPorts (2, "outputOn", 4, "input"));
    EXPECT_TRUE (engine->disconnectPorts (2, "outputOn", 4, "input"));
    EXPECT_FALSE (engine->disconnectPorts (2, "outputOn", 4, "input"));
    EXPECT_EQ (engine->getCommandName (0), juce::String ("Save Graph"));
    EXPECT_EQ (engine->getCommandName (1), juce::String());

    // Port values are independent strings.
    const auto first = engine->getPortValue (4, "on");
    engine->setPortValue (4, "on", "off", false);
    EXPECT_EQ (first, juce::String ("on"));
    EXPECT_EQ (engine->getPortValue (4, "on"), juce::String ("off"));
}

TEST (PluginHolder, ReplacingThePluginKeepsLiveEnginesWorking)
{
    auto& holder = mapped::PluginHolder::getInstance();
    auto* first = holder.getPlugin (juce::File ("/tmp/a"));
    EXPECT_EQ (holder.getPlugin (juce::File ("/tmp/a")), first);

    SingleGraphPluginFactory factory (first);
    GraphDocumentReader reader (factory);
    ASSERT_TRUE (reader.read (triggerDocument));
    auto model = reader.getModel();

    auto* second = holder.getPlugin (juce::File ("/tmp/b"));
    EXPECT_NE (second, nullptr);
    // The old plug-in lives while the model's engine exists; the engine still
    // creates objects and the model is destroyed cleanly afterwards.
    EXPECT_TRUE (model->getEngine()->createObject ("LogicAnd", 99));
    model = nullptr;
}
}

namespace
{
TEST (Circuit, BuildsFromADocumentAndPerformsThroughItsSink)
{
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    mapped::setPlugin (plugin.get());

    mapping::Circuit circuit;
    ASSERT_TRUE (circuit.load (triggerDocument)) << circuit.getError();
    std::vector<control::ControlCommand> received;
    circuit.setCommandCallback (&collect, &received);
    circuit.applyParameters ({ { "inverter", { { "on", "off" } } }, { "nobody", { { "x", "1" } } } });
    EXPECT_EQ (circuit.getParameters().size(), 2u);

    const control::ControlCommand prototype (control::ControlAddress (1, 1, 9), control::ControlAction (control::ControlAction::SetLogic));
    circuit.setCommandPrototype (prototype);
    // The trigger emits at once, and the sink hears its new prototype too.
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (circuit.getCommandPrototype().address, prototype.address);

    auto* inverter = dynamic_cast<mapping::LogicInvert*> (circuit.findChip ("inverter"));
    ASSERT_NE (inverter, nullptr);
    inverter->input->setValue (true); // "on" is off: passes true through
    ASSERT_EQ (received.size(), 3u);
    EXPECT_EQ (received[2].toString(), juce::String ("@ctl[0x1][0x1][][0x9] .= SetLogic(true)"));

    mapping::Circuit broken;
    EXPECT_FALSE (broken.load (loopDocument));
    EXPECT_EQ (broken.findChip ("a"), nullptr);
    EXPECT_TRUE (broken.getError().contains ("loop"));
    mapped::setPlugin (nullptr);
}
}

namespace
{
struct DocumentPreset : mapping::MappingPreset
{
    explicit DocumentPreset (const juce::String& text) : MappingPreset ("Document", 1, text) {}
    int getEventCount() const override { return 0; }
    int getControlKind() const override { return 0; }
    int getNumOptionEditors() const override { return 0; }
    void saveParameters (mapping::PresetParameters&) override {}
    void loadParameters (const mapping::PresetParameters&) override {}
    std::unique_ptr<mapping::MappingOptionEditor> createOptionEditor (int) override { return nullptr; }
};

TEST (Circuit, ThePresetsCircuitsShareOneReadingOfItsDocument)
{
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    mapped::setPlugin (plugin.get());

    core::Ref<DocumentPreset> preset (new DocumentPreset (triggerDocument));
    mapping::MappingPresetRef ref;
    ref.preset = preset.get();
    mapping::Circuit first, second;
    ASSERT_TRUE (first.loadPreset (ref)) << first.getError();
    ASSERT_TRUE (second.loadPreset (ref)) << second.getError();
    EXPECT_EQ (preset->getGraphElement(), preset->getGraphElement());
    ASSERT_NE (first.findChip ("inverter"), nullptr);
    EXPECT_NE (first.findChip ("inverter"), second.findChip ("inverter"));
    EXPECT_EQ (first.getModel()->getNumObjects(), second.getModel()->getNumObjects());
    EXPECT_EQ (first.getModel()->getNumFlowConnections(), second.getModel()->getNumFlowConnections());

    // Each circuit runs on its own.
    std::vector<control::ControlCommand> received;
    first.setCommandCallback (&collect, &received);
    first.setCommandPrototype (control::ControlCommand (control::ControlAddress (1, 1, 9), control::ControlAction (control::ControlAction::SetLogic)));
    const auto heard = received.size();
    dynamic_cast<mapping::LogicInvert*> (second.findChip ("inverter"))->input->setValue (true);
    EXPECT_EQ (received.size(), heard);

    // A document that reads as nothing fails as the text does, with its error.
    const juce::String broken[] = { "not xml at all", loopDocument, "" };
    for (const auto& text : broken)
    {
        TANDRO_TRACE_ROW (broken, text);
        core::Ref<DocumentPreset> bad (new DocumentPreset (text));
        mapping::MappingPresetRef badRef;
        badRef.preset = bad.get();
        mapping::Circuit fromPreset, fromText;
        EXPECT_FALSE (fromPreset.loadPreset (badRef));
        EXPECT_FALSE (fromText.load (text));
        EXPECT_EQ (fromPreset.getError(), fromText.getError());
        EXPECT_EQ (fromPreset.getModel(), nullptr);
    }
    mapping::Circuit none;
    EXPECT_FALSE (none.loadPreset (mapping::MappingPresetRef()));
    EXPECT_TRUE (none.getError().isNotEmpty());
    mapped::setPlugin (nullptr);
}
}

namespace
{
juce::String invertersDocument (int count, const char* connections)
{
    juce::String text ("<graph plugin=\"mapped\" name=\"g\"><objects>");
    for (int i = 1; i <= count; ++i)
        text << "<object id=\"" << i << "\" name=\"c" << i << "\" classname=\"LogicInvert\"/>";
    return text + "</objects><flow-connections>" + connections + "</flow-connections></graph>";
}

TEST (GraphDocuments, LoopsAreRefusedAndBadConnectionsLeftOutWithAReport)
{
    core::Ref<mapped::Plugin> plugin { new mapped::Plugin };
    SingleGraphPluginFactory factory { plugin.get() };

    struct Case
    {
        const char* name;
        int objects;
        const char* connections;
        bool reads;
        int connected;
        const char* reported; // in the error when refused, else in the problems
    };
    const Case cases[] = {
        { "selfLoop", 1,
          R"(<connection id="9" source-object-id="1" source-name="output" destination-object-id="1" destination-name="input"/>)",
          false, 0, "loop" },
        { "threeChipLoop", 3,
          R"(<connection id="7" source-object-id="1" source-name="output" destination-object-id="2" destination-name="input"/>
             <connection id="8" source-object-id="2" source-name="output" destination-object-id="3" destination-name="input"/>
             <connection id="9" source-object-id="3" source-name="output" destination-object-id="1" destination-name="input"/>)",
          false, 0, "\"c1\" -> \"c2\" -> \"c3\" -> \"c1\"" },
        { "missingObject", 2,
          R"(<connection id="7" source-object-id="1" source-name="output" destination-object-id="2" destination-name="input"/>
             <connection id="8" source-object-id="1" source-name="output" destination-object-id="42" destination-name="input"/>)",
          true, 1, "connection 8" },
        { "unknownPort", 2,
          R"(<connection id="7" source-object-id="1" source-name="output" destination-object-id="2" destination-name="nope"/>)",
          true, 0, "\"nope\"" },
        { "chainIsNoLoop", 3,
          R"(<connection id="7" source-object-id="1" source-name="output" destination-object-id="2" destination-name="input"/>
             <connection id="8" source-object-id="1" source-name="output" destination-object-id="3" destination-name="input"/>
             <connection id="9" source-object-id="2" source-name="output" destination-object-id="3" destination-name="on"/>)",
          true, 3, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GraphDocumentReader reader (factory);
        EXPECT_EQ (reader.read (invertersDocument (c.objects, c.connections)), c.reads) << reader.getError();
        if (! c.reads)
        {
            EXPECT_EQ (reader.getModel(), nullptr);
            EXPECT_TRUE (reader.getError().contains (c.reported)) << reader.getError();
            continue;
        }
        ASSERT_NE (reader.getModel(), nullptr);
        EXPECT_EQ (reader.getModel()->getNumObjects(), c.objects);
        EXPECT_EQ (reader.getModel()->getNumFlowConnections(), c.connected);
        const auto problems = reader.getProblems().joinIntoString ("\n");
        if (juce::String (c.reported).isEmpty())
            EXPECT_TRUE (problems.isEmpty()) << problems;
        else
            EXPECT_TRUE (problems.contains (c.reported)) << problems;
    }
}

TEST (GraphDocuments, OnlyAChipStoppingItselfIsAllowedToFeedItsOwnInput)
{
    core::Ref<mapped::Plugin> plugin { new mapped::Plugin };
    SingleGraphPluginFactory factory { plugin.get() };
    auto metronoms = [] (int count, const char* connections) {
        juce::String text ("<graph plugin=\"mapped\" name=\"g\"><objects>");
        for (int i = 1; i <= count; ++i)
            text << "<object id=\"" << i << "\" name=\"m" << i << "\" classname=\"Metronom\"/>";
        return text + "</objects><flow-connections>" + connections + "</flow-connections></graph>";
    };
    struct Case
    {
        const char* name;
        int objects;
        const char* connections;
        bool reads;
    };
    const Case cases[] = {
        { "stopsItself", 1,
          R"(<connection id="9" source-object-id="1" source-name="Trigger" destination-object-id="1" destination-name="Stop"/>)", true },
        { "startsItself", 1,
          R"(<connection id="9" source-object-id="1" source-name="Trigger" destination-object-id="1" destination-name="Start"/>)", false },
        { "stopsEachOther", 2,
          R"(<connection id="8" source-object-id="1" source-name="Trigger" destination-object-id="2" destination-name="Stop"/>
             <connection id="9" source-object-id="2" source-name="Trigger" destination-object-id="1" destination-name="Stop"/>)", false },
        { "stopsItselfInsideALoop", 2,
          R"(<connection id="7" source-object-id="1" source-name="Trigger" destination-object-id="1" destination-name="Stop"/>
             <connection id="8" source-object-id="1" source-name="Trigger" destination-object-id="2" destination-name="Start"/>
             <connection id="9" source-object-id="2" source-name="Trigger" destination-object-id="1" destination-name="Start"/>)", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GraphDocumentReader reader (factory);
        EXPECT_EQ (reader.read (metronoms (c.objects, c.connections)), c.reads) << reader.getError();
        if (c.reads)
        {
            ASSERT_NE (reader.getModel(), nullptr);
            EXPECT_EQ (reader.getModel()->getNumFlowConnections(), 1);
        }
        else
            EXPECT_TRUE (reader.getError().contains ("loop")) << reader.getError();
    }
}
}
