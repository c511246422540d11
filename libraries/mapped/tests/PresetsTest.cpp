#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <mapped/mapped_MappingSet.h>

#include <control/control_Controlled.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

using namespace mapping;

namespace
{
struct Editor : MappingOptionEditor
{
    explicit Editor (int n) : index (n) {}
    void saveTo (PortMap& ports) const override { ports["value"] = juce::String (index); }
    void loadFrom (const PortMap& ports) override { loaded = ports.count ("value") ? ports.at ("value") : "none"; }
    int index;
    juce::String loaded;
};

struct Preset : MappingPreset
{
    Preset() : MappingPreset ("Holder Button", 3, "<graph/>") {}
    int getEventCount() const override { return 1; }
    int getControlKind() const override { return 2; }
    int getNumOptionEditors() const override { return 3; }
    void saveParameters (PresetParameters& p) override
    {
        for (int i = 0; i < getNumOptionEditors(); ++i)
            if (auto* e = getOrCreateOptionEditor (i))
            {
                PortMap ports;
                e->saveTo (ports);
                p.setObject ("object-" + juce::String (i), ports);
            }
    }
    void loadParameters (const PresetParameters& p) override
    {
        for (int i = 0; i < getNumOptionEditors(); ++i)
            if (auto* e = getOrCreateOptionEditor (i))
                e->loadFrom (p.getObject ("object-" + juce::String (i)));
    }
    std::unique_ptr<MappingOptionEditor> createOptionEditor (int index) override
    {
        ++made;
        return index < getNumOptionEditors() ? std::make_unique<Editor> (index) : nullptr;
    }
    int made = 0;
};
}

TEST (PresetParameters, WritesInNameOrderAndReadsBack)
{
    PresetParameters p;
    p.setValue ("b", "y", "2");
    p.setValue ("a", "z", "1");
    p.setValue ("a", "x", "0");
    p.setObject ("empty", {});
    auto element = p.writeXml();
    EXPECT_EQ (element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               juce::String (R"(<parameters><parameter object="a" key="x" value="0"/><parameter object="a" key="z" value="1"/>)"
                             R"(<parameter object="b" key="y" value="2"/></parameters>)"));

    juce::XmlElement preset ("preset");
    preset.addChildElement (element.release());
    PresetParameters back;
    EXPECT_TRUE (back.readXml (preset));
    EXPECT_EQ (back.getObject ("a").size(), 2u);
    EXPECT_EQ (back.getObject ("b").at ("y"), juce::String ("2"));
    EXPECT_FALSE (back.hasObject ("empty"));
}

TEST (PresetParameters, ReadingRules)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool ok;
        const char* object;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        { "second value wins", R"(<preset><parameters><parameter object="o" key="k" value="1"/><parameter object="o" key="k" value="2"/></parameters></preset>)", true, "o", "k", "2" },
        { "missing attributes are empty", R"(<preset><parameters><parameter key="k"/><other/></parameters></preset>)", true, "", "k", "" },
        { "no parameters child", R"(<preset><parameter object="o" key="k" value="1"/></preset>)", false, "kept", "k", "v" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PresetParameters p;
        p.setValue ("kept", "k", "v");
        auto element = juce::parseXML (juce::String (c.text));
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (p.readXml (*element), c.ok);
        EXPECT_EQ (p.getObject (c.object)[c.key], juce::String (c.value));
        EXPECT_TRUE (p.hasObject ("kept")); // reading adds to what is there
    }
    PresetParameters a, b;
    a.setValue ("o", "k", "1");
    b.setValue ("o", "j", "2");
    a.merge (b);
    EXPECT_EQ (a.getObject ("o").size(), 2u);
    a.assign (a);
    EXPECT_EQ (a.getObject ("o").size(), 2u);
}

TEST (MappingPreset, EditorsAreMadeOnDemand)
{
    core::Ref<Preset> preset (new Preset);
    EXPECT_EQ (preset->getOptionEditor (0), nullptr);
    auto* e0 = preset->getOrCreateOptionEditor (0);
    auto* e1 = preset->getOrCreateOptionEditor (1);
    ASSERT_NE (e0, nullptr);
    EXPECT_EQ (preset->getOrCreateOptionEditor (0), e0);
    EXPECT_EQ (preset->getOptionEditor (1), e1);
    EXPECT_EQ (preset->getOptionEditor (2), nullptr);
    EXPECT_NE (preset->getOrCreateOptionEditor (2), nullptr);
    EXPECT_EQ (preset->getOrCreateOptionEditor (5), nullptr); // none there
    EXPECT_EQ (preset->getOrCreateOptionEditor (-1), nullptr);

    MappingPresetRef ref;
    ref.parameters.setValue ("stale", "k", "v");
    ref.saveParameters (*preset);
    EXPECT_EQ (ref.preset, preset.get());
    EXPECT_FALSE (ref.parameters.hasObject ("stale"));
    EXPECT_EQ (ref.parameters.getObject ("object-1")["value"], juce::String ("1"));
    EXPECT_EQ (ref.getName(), juce::String ("Holder Button"));
    EXPECT_EQ (ref.getId(), 3);
    preset->loadParameters (ref.parameters);
    EXPECT_EQ (static_cast<Editor*> (e1)->loaded, juce::String ("1"));
    preset->deleteOptionEditors();
    EXPECT_EQ (preset->getOptionEditor (0), nullptr);
}

TEST (PresetRegistry, KeysByIdAndName)
{
    PresetRegistry registry;
    EXPECT_TRUE (registry.addPreset (new Preset));
    EXPECT_FALSE (registry.addPreset (new Preset)); // same id and name: refused and freed
    EXPECT_FALSE (registry.addPreset (nullptr));
    EXPECT_EQ (registry.size(), 1);
    EXPECT_NE (registry.findById (3), nullptr);
    EXPECT_NE (registry.findByName ("Holder Button"), nullptr);
    EXPECT_EQ (registry.findById (4), nullptr);
    EXPECT_EQ (registry.getAt (1), nullptr);
}

namespace
{
struct Play : control::LogicValueControl
{
    void setLogic (bool b) override { value = b; }
    bool getLogic() override { return value; }
    bool value = false;
};

struct Deck : control::Controlled
{
    Deck()
    {
        setIdentity (control::PlayerFamily, 1, "Player");
        play = new Play;
        addControl (1, play, "PlayPause", "Play", control::ControlInfo::InputOutput, false);
    }
    core::Ref<Play> play;
};

/** The least event set: one mapping found for every event. */
struct Set : control::EventMappingSet, control::EventMappingSetListener
{
    explicit Set (control::ControlCenter& c) : EventMappingSet (c) { addListener (this); }
    ~Set() override { removeListener (this); }
    void inputChanged (ChipPin&) override {}
    bool load (const juce::XmlElement&, control::AliasTranslator&) override { return true; }
    std::unique_ptr<juce::XmlElement> save (control::AliasTranslator&) override { return nullptr; }
    void retranslateAliases (int, control::AliasTranslator&) override {}
    void clear() override {}
    void addMapping (const control::EventMapping&, const MappingPresetRef&, int) override { notifyChanged(); }
    void removeMapping (const control::Event&) override {}
    void removeMappingAt (const control::EventMapping&, int) override {}
    int countMappings (const control::EventMapping& m) override { return m.getCommandCount(); }
    using EventMappingSet::countMappings;
    void getMappingAt (const control::EventMapping&, int, control::EventMapping&) override {}
    juce::String getElementName() const override { return "test"; }
    void setPreset (const control::Event&, const MappingPresetRef&) override {}
    void getPresetAt (const control::EventMapping&, int, MappingPresetRef&) override {}
    bool findMapping (const control::Event&, control::EventMapping& out, int* index) override
    {
        out.addCommand (target, control::ControlAction());
        *index = 0;
        return true;
    }
    void handleEvent (const control::Event&) override {}
    void setMappingName (const control::Event&, const juce::String&) override {}
    juce::String getMappingName (const control::Event&) override { return {}; }
    void mappingsChanged (EventMappingSet* s) override { changed += s == this ? 1 : 0; }

    control::ControlAddress target;
    int changed = 0;
};

struct NoEvent : control::Event
{
    Event* clone() const override { return new NoEvent; }
    int getKey() const override { return 0; }
};
}

TEST (EventMappingSet, CommandCallbackPerformsAndAnnounces)
{
    Deck deck;
    control::ControlCenter centre;
    centre.setRootTarget (&deck);
    centre.registerGlobalControls (deck);
    core::Ref<Set> set (new Set (centre));
    const control::ControlAddress play (control::PlayerFamily, 1, 1);
    control::MappingSet::commandCallback (control::ControlCommand (play, control::ControlAction (control::ControlAction::SetLogic,
                                                                                                   control::ControlValue::logic (true))),
                                          static_cast<control::EventMappingSet*> (set.get()));
    EXPECT_TRUE (deck.play->value);
    EXPECT_EQ (set->commandPin->getCommand().address, play);
    control::MappingSet::commandCallback (control::ControlCommand(), nullptr); // no set: nothing

    set->addMapping ({}, {}, -1);
    EXPECT_EQ (set->changed, 1);
    EXPECT_EQ (set->countMappings (play), 1);

    const NoEvent e;
    set->target = play;
    EXPECT_FALSE (set->isEventMappedToModifier (e));
    set->target = control::ControlAddress::modifier (1);
    EXPECT_TRUE (set->isEventMappedToModifier (e));

    core::Ref<control::OutputMappingSet> output;
    struct Output : control::OutputMappingSet
    {
        using OutputMappingSet::OutputMappingSet;
        void inputChanged (ChipPin&) override {}
        bool load (const juce::XmlElement&, control::AliasTranslator&) override { return true; }
        std::unique_ptr<juce::XmlElement> save (control::AliasTranslator&) override { return nullptr; }
        void retranslateAliases (int, control::AliasTranslator&) override {}
        void clear() override {}
    };
    output = new Output (centre);
    output->playSequence ("Startup", 0);
    EXPECT_EQ (&output->getControlCenter(), &centre);
}

namespace
{
// The keyboard's registry in a run of its own: 0 when there is one per run,
// the same from every thread, and none once shut-down has deleted it; else
// the failed step.
int keyboardRegistryLifetime()
{
    if (control::KeyboardPresetRegistry::exists())
        return 1;
    control::KeyboardPresetRegistry* seen[4] {};
    {
        std::vector<std::thread> threads;
        for (auto& s : seen)
            threads.emplace_back ([&s] { s = control::KeyboardPresetRegistry::getInstance(); });
        for (auto& t : threads)
            t.join();
    }
    if (seen[0] == nullptr)
        return 2;
    for (auto* s : seen)
        if (s != seen[0])
            return 3;
    if (! control::KeyboardPresetRegistry::exists())
        return 4;

    if (! seen[0]->addPreset (new Preset()))
        return 5;
    if (seen[0]->findByName ("Holder Button") == nullptr)
        return 6;

    control::KeyboardPresetRegistry::deleteInstance();
    if (control::KeyboardPresetRegistry::getInstance() != nullptr)
        return 7;
    if (! control::KeyboardPresetRegistry::exists())
        return 8;
    // Ends like a program: the shut-down objects go before the statics.
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
} // namespace

TEST (KeyboardPresetRegistry, OneInstanceUntilShutDownThenNone)
{
    // In a child process started afresh: the registry is made once per run
    // and never again once deleted, and the other tests of this program
    // share it (with the keyboard presets they register).
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::exit (keyboardRegistryLifetime()), ::testing::ExitedWithCode (0), "");
}
