#include <mapped/mapped_ControllersEditor.h>
#include <mapped/mapped_KeyboardEventMappingSet.h>
#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <mapped/mapped_KeyboardPresets.h>
#include <mapped/mapped_Plugin.h>

#include <control/control_ControllerFactory.h>
#include <control/control_ControllerInfoWindow.h>
#include <control/control_Controlled.h>
#include <services/services_Services.h>

#include "CaseTable.h"
#include "KeyboardPresetsForTests.h"
#include "SmallDisk.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace control;

namespace juce
{
// gtest's messages show the texts.
inline void PrintTo (const StringArray& a, std::ostream* os) { *os << "[" << a.joinIntoString ("|") << "]"; }
} // namespace juce

namespace
{
struct EditorLogic : LogicValueControl
{
    void setLogic (bool b) override { value = b; }
    bool getLogic() override { return value; }
    bool value = false;
};

/** A deck with two plain inputs, an output, a hidden input, a restricted
    input and a two-control group. */
struct EditorDeck : Controlled
{
    EditorDeck (juce::uint8 deckIndex, Controllable* next) : Controlled (next)
    {
        setIdentity (PlayerFamily, deckIndex, "Player");
        add (1, "PlayPause", "Play / Pause", ControlInfo::InputOutput, false, false, {});
        add (2, "Cue", "Cue", ControlInfo::InputOutput, false, false, {});
        add (3, "Shown", "Shown", ControlInfo::Output, false, false, {});
        add (4, "Secret", "Secret", ControlInfo::Input, true, false, {});
        add (5, "JogTouch", "Jog Touch", ControlInfo::Input, false, false, "Jog Wheel");
        add (6, "JogTurn", "Jog Turn", ControlInfo::Input, false, false, "Jog Wheel");
        add (7, "SyncAll", "Sync Everything", ControlInfo::Input, false, true, {});
    }
    void add (int id, const char* name, const char* label, int direction, bool hidden, bool restricted, const juce::String& group)
    {
        ControlInfo info;
        info.address = ControlAddress (PlayerFamily, (juce::uint8) (getIndex()), 0, (juce::uint8) id);
        info.valueType = ControlValue::logicType;
        info.name = name;
        info.label = label;
        info.category = "Player";
        info.direction = direction;
        info.hidden = hidden;
        info.restricted = restricted;
        info.group = group;
        getControlTable().add (ControlEntry (info, new EditorLogic));
    }
    int getIndex() const
    {
        juce::uint8 f = 0, i = 0;
        juce::String n;
        getIdentity (f, i, n);
        return i;
    }
};

struct EditorAliases : AliasTranslator
{
    bool translate (const juce::String& alias, ControlAddress& out) override
    {
        return out.parse (alias);
    }
    juce::String translate (const ControlAddress& a) override { return a.toString(); }
    void registerControls (Controllable&) override {}
    void addAlias (const juce::String&, const ControlAddress&) override {}
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override {}
};

/** A keyboard set that lets groups and modifiers be mapped, as a MIDI set does. */
struct OpenKeyboardSet : KeyboardEventMappingSet
{
    using KeyboardEventMappingSet::KeyboardEventMappingSet;
    bool isDeviceMapping (const EventMapping&) override { return true; }
};

struct LearningMapping : ControllerMappingWithSets
{
    LearningMapping (ControlCenter& centre, AliasTranslator* translator, bool open)
        : ControllerMappingWithSets (open ? new OpenKeyboardSet (centre) : new KeyboardEventMappingSet (centre), nullptr, translator)
    {
    }
    void learn (const ControlAddress& address, int index, juce::LookAndFeel*) override { learnt.emplace_back (address, index); }
    int getKind() const override { return KeyboardKind; }
    /** Like the keyboard's until learning comes, unless a test says so. */
    bool canLearn() const override { return learns; }
    bool learns = false;
    std::vector<std::pair<ControlAddress, int>> learnt;
};

juce::String keyMapping (const char* keys, const juce::String& control)
{
    return "<mapping control=\"" + control + "\"><keyboard keys=\"" + keys
           + "\"/><preset name=\"Toggler Button\"><parameters><parameter object=\"invert\" key=\"on\" value=\"off\"/></parameters></preset></mapping>";
}

juce::String documentText (int id, const char* model, const juce::String& mappings, const char* kind = "keyboard")
{
    return juce::String ("<main><version major=\"1\" minor=\"0\"/><controller kind=\"") + kind + "\"><id ID=\"" + juce::String (id)
           + "\"/><properties Model=\"" + model + "\" Manufacturer=\"Maker\" Version=\"1.0\"/><icon/><mappings><input-mappings>"
           + mappings + "</input-mappings><output-mappings/></mappings></controller></main>";
}

/** Answers every question and chooser of the editors while it exists. */
struct ScopedDialogs
{
    ScopedDialogs()
    {
        auto& d = ControllerEditorDialogs::current();
        d.confirm = [this] (const juce::String& title, const juce::String& message, const juce::String& ok)
        {
            questions.add (title + "|" + message + "|" + ok);
            return answer;
        };
        d.showMenu = [this] (const juce::PopupMenu& menu, juce::Component*)
        {
            juce::StringArray items;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                items.add (it.getItem().text);
            menus.add (items.joinIntoString ("|"));
            return menuChoice;
        };
        d.chooseImportFile = [this] { return importFile; };
        d.chooseExportFile = [this] { return exportFile; };
        d.tell = [this] (const juce::String& title, const juce::String& message) { told.add (title + "|" + message); };
        previousInfo = ControllerInfoWindow::setModalRunner ([this] (ControllerInfoWindow& window)
        {
            ++infoWindows;
            infoModels.add (window.getInfo()->getProperty (0));
            if (newModel.isNotEmpty())
                window.getEditor().getPropertyEditor (0)->getTextEditor().setText (newModel, false);
            return infoAnswer;
        });
    }
    ~ScopedDialogs()
    {
        ControllerEditorDialogs::reset();
        ControllerInfoWindow::setModalRunner (std::move (previousInfo));
    }
    bool answer = true;
    int menuChoice = 0;
    int infoAnswer = 1;
    int infoWindows = 0;
    juce::String newModel;
    juce::File importFile, exportFile;
    juce::StringArray questions, menus, told, infoModels;
    ControllerInfoWindow::ModalRunner previousInfo;
};

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mapped::setPlugin (plugin.get());
        program::setControlCenter (&centre);
        centre.setRootTarget (&deck1);
        centre.registerGlobalControls (deck1);
        centre.registerGlobalControls (deck2);
        tandro::test::registerKeyboardPresets();
        factory().initialise (folder.getFile());
        builtinText = documentText (11, "PC Desktop Keyboard",
                                    keyMapping ("return", "@ctl[1][254][0][1]") + keyMapping ("C", "@ctl[1][254][0][2]")).toStdString();
        builtin = factory().createBuiltinController (builtinText.c_str(), (int) builtinText.size());
        list.addController (builtin, false, false, false);
    }
    void TearDown() override
    {
        for (int i = list.getNumControllers (false); --i >= 0;)
            if (auto c = list.getController (i); ! c->isBuiltin())
                c->getDocument()->flushPendingSave();
        mapping = nullptr;
        centre.setRootTarget (nullptr);
        program::setControlCenter (nullptr);
        mapped::setPlugin (nullptr);
    }
    static ControllerFactory& factory() { return *ControllerFactory::getInstance(); }
    juce::File keyboardFolder() const { return folder.getChildFile ("Controllers/Keyboard"); }
    core::Ref<Controller> addCustom (const char* model, const juce::String& mappings = {})
    {
        ControllerInfo info;
        info.setProperty (ControllerInfo::model, model);
        auto xml = juce::parseXML ("<mappings><input-mappings>" + mappings + "</input-mappings><output-mappings/></mappings>");
        auto c = factory().createController (0, &info, xml.get());
        list.addController (c, false, true, false);
        return c;
    }
    int mappingsInFile (const juce::File& file) const
    {
        auto xml = juce::parseXML (file);
        auto* in = xml != nullptr ? xml->getChildByName ("controller") : nullptr;
        in = in != nullptr ? in->getChildByName ("mappings") : nullptr;
        in = in != nullptr ? in->getChildByName ("input-mappings") : nullptr;
        return in != nullptr ? in->getNumChildElements() : -1;
    }

    tandro::test::TempFolder folder;
    core::Ref<mapped::Plugin> plugin { new mapped::Plugin };
    ControlCenter centre;
    EditorDeck deck2 { 2, nullptr }, deck1 { 1, &deck2 };
    EditorAliases aliases;
    ControllerList list;
    std::string builtinText;
    core::Ref<Controller> builtin;
    core::Ref<LearningMapping> mapping { new LearningMapping (centre, &aliases, false) };
};

/** The names of the tree's items, depth first, open ones with their children. */
juce::StringArray itemNames (juce::TreeViewItem& item)
{
    juce::StringArray out;
    for (int i = 0; i < item.getNumSubItems(); ++i)
    {
        auto* child = item.getSubItem (i);
        out.add (child->getUniqueName());
        if (child->isOpen())
            out.addArray (itemNames (*child));
    }
    return out;
}

/** The unique name of a control's node. */
juce::String node (int index, int control) { return ControlAddress (PlayerFamily, (juce::uint8) index, 0, (juce::uint8) control).toString() + "_id"; }

juce::TreeViewItem* findItem (juce::TreeViewItem& root, const juce::String& name)
{
    for (int i = 0; i < root.getNumSubItems(); ++i)
    {
        auto* child = root.getSubItem (i);
        if (child->getUniqueName() == name)
            return child;
        if (auto* found = findItem (*child, name))
            return found;
    }
    return nullptr;
}

/** The row component the tree made for the item, once it has made it. */
EventMappingEditor::MappingRow* rowOf (EventMappingEditor& editor, juce::TreeViewItem* item)
{
    EventMappingEditor::MappingRow* row = nullptr;
    tandro::test::runMessageLoopUntil ([&]
    {
        // The tree's own item component holds the row.
        auto* holder = item != nullptr ? editor.getTree().getItemComponent (item) : nullptr;
        row = holder != nullptr && holder->getNumChildComponents() > 0
                  ? dynamic_cast<EventMappingEditor::MappingRow*> (holder->getChildComponent (0)) : nullptr;
        return row != nullptr;
    }, 2000);
    return row;
}

ControllerToolbarButton& button (ControllerMappingEditor& editor, int index)
{
    return *editor.getControllersEditor().getToolbar().getButton (index);
}
enum { addIndex, removeIndex, infoIndex, duplicateIndex, importIndex, exportIndex };
} // namespace

TEST (ControllerToolbar, DuplicateNames)
{
    struct Case { const char* source; juce::StringArray listed; const char* result; };
    const Case cases[] = {
        { "Pad", { "Pad", "Pad (1)" }, "Pad (2)" },
        { "Pad (2)", { "Pad", "Pad (2)" }, "Pad (1)" },
        { "Pad (3)", { "Pad (3)" }, "Pad" },
        { "Pad (x)", { "Pad (x)" }, "Pad (x) (1)" },
        { "Pad (03)", { "Pad (03)" }, "Pad (03) (1)" },
        { "Pad  ", { "Pad" }, "Pad (1)" },
        { "(4)", { "(4)" }, "(4) (1)" },
        { "pad", { "Pad" }, "pad" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ControllerToolbar::duplicateName (c.source, c.listed), c.result) << c.source;

    juce::StringArray all { "Pad" };
    for (int i = 1; i <= 99; ++i)
        all.add ("Pad (" + juce::String (i) + ")");
    EXPECT_EQ (ControllerToolbar::duplicateName ("Pad", all), "Pad") << "all 99 taken: the plain name";
}

TEST_F (EditorTest, AToolbarOfAHundredPixelsGivesSixButtonsOfSixteen)
{
    ControllerToolbar toolbar (&list);
    toolbar.setBounds (0, 0, 100, 24);
    ASSERT_EQ (toolbar.getNumButtons(), 6);
    const char* labels[] = { "+", "-", "i", "x2", "->[]", "[]->" };
    const char* tips[] = { "Add Controller Mappings", "Remove Controller Mappings", "Edit Controller Info",
                           "Duplicate Controller Mappings", "Import Controller Mappings", "Export Controller Mappings" };
    for (int i = 0; i < 6; ++i)
    {
        auto* b = toolbar.getButton (i);
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (2 + 16 * i, 0, 16, 24)) << i;
        EXPECT_EQ (b->getButtonText(), labels[i]);
        EXPECT_EQ (b->getTooltip(), tips[i]);
        EXPECT_FALSE (b->isEnabled()) << "every button starts disabled";
    }
}

TEST_F (EditorTest, ButtonsFollowTheKindOfTheMappingsController)
{
    ControllerMappingEditor editor (&list);
    editor.setEdited (mapping);
    struct Case { const char* what; bool add, remove, info, duplicate, import, exportIt; };
    const auto states = [&] (const Case& c)
    {
        const bool expected[] = { c.add, c.remove, c.info, c.duplicate, c.import, c.exportIt };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (button (editor, i).isEnabled(), expected[i]) << c.what << " button " << i;
    };
    states ({ "no controller", true, false, false, false, true, false });
    mapping->setController (builtin);
    states ({ "built in", true, false, false, true, true, true });
    mapping->setController (addCustom ("Mine"));
    states ({ "custom", true, true, true, true, true, true });
}

TEST_F (EditorTest, SelectionLoadsAndAControllerChangeSelects)
{
    auto custom = addCustom ("Mine");
    ControllerMappingEditor editor (&list);
    mapping->setController (builtin);
    editor.setEdited (mapping);
    auto& box = editor.getControllersEditor().getListBox();
    EXPECT_EQ (box.getName(), "Controllers");
    EXPECT_EQ (box.getRowHeight(), 68);
    EXPECT_EQ (box.getSelectedRow(), 0);
    EXPECT_FALSE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "Return goes on to the keyboard mapping";
    box.selectRow (1);
    EXPECT_EQ (mapping->getController().get(), custom.get());
    mapping->setController (builtin);
    EXPECT_EQ (box.getSelectedRow(), 0);
    EXPECT_TRUE (editor.getEventMappingEditor().isReadOnly());
    mapping->setController (custom);
    EXPECT_FALSE (editor.getEventMappingEditor().isReadOnly());
}

TEST_F (EditorTest, RowsShowTheControllersPropertiesAndTheSelection)
{
    ControllerMappingEditor editor (&list);
    editor.setBounds (0, 0, 600, 400);
    mapping->setController (builtin);
    editor.setEdited (mapping);
    ControllerListBoxModel model (&list);
    std::unique_ptr<juce::Component> component (model.refreshComponentForRow (0, true, nullptr));
    auto* row = dynamic_cast<Row*> (component.get());
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->isSelected());
    EXPECT_EQ (row->getLabel (0).getText(), "PC Desktop Keyboard");
    EXPECT_EQ (row->getLabel (0).getName(), "ControllerModel");
    EXPECT_EQ (row->getLabel (1).getText(), "Maker");
    EXPECT_EQ (row->getLabel (2).getName(), "ControllerVersion");
    row->setBounds (0, 0, 260, 68);
    EXPECT_EQ (row->getLabel (1).getBounds(), juce::Rectangle<int> (76, 27, 180, 15));
    const auto image = tandro::test::paintToImage (*row);
    EXPECT_EQ (image.getPixelAt (150, 4), juce::Colour (240, 135, 48));
    EXPECT_EQ (model.refreshComponentForRow (5, false, nullptr), nullptr) << "past the rows";
    tandro::test::saveSnapshot (editor);
}

TEST_F (EditorTest, DuplicateAddsANumberedCopyAndLoadsIt)
{
    ScopedDialogs dialogs;
    ControllerMappingEditor editor (&list);
    mapping->setController (builtin);
    editor.setEdited (mapping);
    button (editor, duplicateIndex).triggerClick();
    tandro::test::runPendingMessages();
    ASSERT_EQ (dialogs.infoModels, juce::StringArray ("PC Desktop Keyboard (1)"));
    ASSERT_EQ (list.getNumControllers (false), 2);
    auto copy = list.getController (1);
    EXPECT_EQ (mapping->getController().get(), copy.get());
    EXPECT_EQ (editor.getControllersEditor().getListBox().getSelectedRow(), 1);
    EXPECT_FALSE (copy->isBuiltin());
    EXPECT_NE (copy->getId(), builtin->getId());
    const auto file = copy->getDocument()->getFile();
    EXPECT_EQ (file.getParentDirectory(), keyboardFolder());
    EXPECT_EQ (mappingsInFile (file), 2);

    // Once more: the copy of the copy is "(2)"; a cancelled window adds nothing.
    mapping->setController (builtin);
    button (editor, duplicateIndex).triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (dialogs.infoModels[1], "PC Desktop Keyboard (2)");
    dialogs.infoAnswer = 0;
    button (editor, duplicateIndex).triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (list.getNumControllers (false), 3);
}

TEST_F (EditorTest, AddMakesAnEmptyControllerWithTheEditedInfo)
{
    ScopedDialogs dialogs;
    dialogs.newModel = "Fresh";
    ControllerMappingEditor editor (&list);
    editor.setEdited (mapping);
    button (editor, addIndex).triggerClick();
    tandro::test::runPendingMessages();
    ASSERT_EQ (list.getNumControllers (false), 2);
    EXPECT_EQ (dialogs.infoModels[0], "Model") << "the defaults are filled in";
    EXPECT_EQ (mapping->getController()->getProperty (0), "Fresh");
    EXPECT_EQ (mappingsInFile (mapping->getController()->getDocument()->getFile()), 0);
}

TEST_F (EditorTest, RemoveAsksThenSelectsTheNextAndTheLastAndNone)
{
    ScopedDialogs dialogs;
    list.clear();
    auto a = addCustom ("A"), b = addCustom ("B"), c = addCustom ("C");
    ControllerMappingEditor editor (&list);
    editor.setEdited (mapping);

    mapping->setController (b);
    dialogs.answer = false;
    button (editor, removeIndex).triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (dialogs.questions, juce::StringArray ("Remove Controller|Are you sure you want to delete this Controller?|"));
    EXPECT_EQ (list.getNumControllers (false), 3) << "Cancel keeps it";

    dialogs.answer = true;
    const auto bFile = b->getDocument()->getFile();
    button (editor, removeIndex).triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_FALSE (bFile.exists());
    EXPECT_EQ (mapping->getController().get(), c.get()) << "the one now at its place";

    button (editor, removeIndex).triggerClick(); // the last: the new last
    tandro::test::runPendingMessages();
    EXPECT_EQ (mapping->getController().get(), a.get());

    button (editor, removeIndex).triggerClick(); // the only one: none
    tandro::test::runPendingMessages();
    EXPECT_EQ (mapping->getController(), nullptr);
    EXPECT_EQ (list.getNumControllers (false), 0);
    for (int i : { removeIndex, infoIndex, duplicateIndex, exportIndex })
        EXPECT_FALSE (button (editor, i).isEnabled()) << i;
    EXPECT_TRUE (dialogs.told.isEmpty());
}

TEST_F (EditorTest, AControllerWhoseFileCannotBeDeletedStays)
{
    ScopedDialogs dialogs;
    auto mine = addCustom ("Mine");
    ControllerMappingEditor editor (&list);
    editor.setEdited (mapping);
    mapping->setController (mine);
    // A folder in the file's place cannot be deleted as a file.
    const auto file = mine->getDocument()->getFile();
    mine->getDocument()->unbindFile();
    file.deleteFile();
    ASSERT_TRUE (file.getChildFile ("inside").create().wasOk());
    mine->getDocument()->setFile (file);
    button (editor, removeIndex).triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (dialogs.told.size(), 1);
    EXPECT_EQ (list.indexOf (mine), 1);
    EXPECT_EQ (mapping->getController().get(), mine.get());
    mine->getDocument()->unbindFile();
    file.deleteRecursively();
}

TEST_F (EditorTest, ImportAddsAControllerOfTheListsKindOnly)
{
    ScopedDialogs dialogs;
    ControllerMappingEditor editor (&list);
    mapping->setController (builtin);
    editor.setEdited (mapping);
    const auto run = [&] (const juce::File& file)
    {
        dialogs.importFile = file;
        button (editor, importIndex).triggerClick();
        tandro::test::runPendingMessages();
    };
    run ({}); // cancelled
    const auto notADocument = folder.getChildFile ("broken.mappings");
    notADocument.replaceWithText ("<main><version/></main");
    run (notADocument);
    const auto midi = folder.getChildFile ("midi.mappings");
    midi.replaceWithText (documentText (5, "Midi Pad", {}, "midi"));
    run (midi);
    EXPECT_EQ (list.getNumControllers (false), 1);
    EXPECT_EQ (dialogs.told.size(), 2);

    const auto good = folder.getChildFile ("good.mappings");
    good.replaceWithText (documentText (11, "Imported", keyMapping ("X", "@ctl[1][1][0][2]")));
    run (good);
    ASSERT_EQ (list.getNumControllers (false), 2);
    auto imported = list.getController (1);
    EXPECT_EQ (imported->getProperty (0), "Imported");
    EXPECT_NE (imported->getId(), 11);
    EXPECT_EQ (mappingsInFile (imported->getDocument()->getFile()), 1);
    EXPECT_EQ (mapping->getController().get(), builtin.get()) << "the mapping keeps its controller";
}

TEST_F (EditorTest, ExportWritesACopyWithAnotherIdAndTheDocumentStaysBound)
{
    ScopedDialogs dialogs;
    auto mine = addCustom ("Mine", keyMapping ("X", "@ctl[1][1][0][2]"));
    ControllerMappingEditor editor (&list);
    editor.setEdited (mapping);
    mapping->setController (mine);
    const auto own = mine->getDocument()->getFile();
    const auto before = own.loadFileAsString();
    dialogs.exportFile = folder.getChildFile ("out/exported.mappings");
    button (editor, exportIndex).triggerClick();
    tandro::test::runPendingMessages();
    ASSERT_TRUE (dialogs.exportFile.existsAsFile());
    XmlControllerDocument copy (dialogs.exportFile, -1);
    EXPECT_NE (copy.getId(), mine->getId());
    EXPECT_EQ (copy.getKind(), 0);
    EXPECT_EQ (copy.getControllerInfo()->getProperty (0), "Mine");
    EXPECT_EQ (mappingsInFile (dialogs.exportFile), 1);
    EXPECT_EQ (mine->getDocument()->getFile(), own);
    EXPECT_EQ (own.loadFileAsString(), before);
    copy.unbindFile();

    dialogs.exportFile = juce::File();
    button (editor, exportIndex).triggerClick(); // cancelled: nothing
    tandro::test::runPendingMessages();
    EXPECT_TRUE (dialogs.told.isEmpty());
}

TEST_F (EditorTest, AnExportOverAFileOnAFullDiskKeepsTheFileAndSaysWhy)
{
    tandro::test::SmallDisk disk (folder.getChildFile ("Small"), 256 * 1024);
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    juce::String many;
    for (int i = 0; i < 300; ++i)
        many << keyMapping ("X", "@ctl[1][1][0][2]");
    auto mine = addCustom ("Mine", many);
    ControllerMappingEditor editor (&list);
    editor.setEdited (mapping);
    mapping->setController (mine);
    ScopedDialogs dialogs;
    const auto existing = disk.getFolder().getChildFile ("existing.mappings");
    ASSERT_TRUE (existing.replaceWithText ("the DJ's older mapping"));
    const auto fresh = disk.getFolder().getChildFile ("fresh.mappings");
    ASSERT_TRUE (disk.fillLeaving (4096));
    for (const auto& target : { existing, fresh })
    {
        SCOPED_TRACE (target.getFullPathName());
        dialogs.told.clear();
        dialogs.exportFile = target;
        button (editor, exportIndex).triggerClick();
        tandro::test::runPendingMessages();
        EXPECT_EQ (dialogs.told, juce::StringArray ("Export Mapping|The mapping could not be written:\n" + target.getFullPathName()
                                                    + "\nThe disk is full."));
    }
    disk.empty();
    EXPECT_EQ (existing.loadFileAsString(), "the DJ's older mapping");
    EXPECT_FALSE (fresh.exists()) << "no empty file is left";
    EXPECT_EQ (disk.getFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

//==============================================================================
TEST_F (EditorTest, TheTreeHasApplicationPerInstanceNodesAndNoModifiersForTheKeyboard)
{
    EventMappingEditor editor;
    mapping->setController (builtin);
    editor.setControllerMapping (mapping);
    EXPECT_EQ (editor.getUniqueName(), "KeyboardMappings");
    EXPECT_EQ (itemNames (editor), juce::StringArray ({ "Application_cat", "Player 1_cat", "Player 2_cat", "Current Player_cat", "All Players_cat" }));
    EXPECT_TRUE (editor.isReadOnly());

    auto* current = findItem (editor, "Current Player_cat");
    ASSERT_NE (current, nullptr);
    current->setOpen (true);
    // The output, the hidden and the grouped controls are not shown, nor the
    // restricted one but under the any-instance wildcard.
    EXPECT_EQ (itemNames (*current), juce::StringArray (node (254, 1), node (254, 2)));
    auto* all = findItem (editor, "All Players_cat");
    all->setOpen (true);
    EXPECT_TRUE (itemNames (*all).contains (node (255, 7)));
}

TEST_F (EditorTest, GroupsShowOnceAndModifiersWhereTheSetMapsThem)
{
    core::Ref<LearningMapping> open (new LearningMapping (centre, &aliases, true));
    EventMappingEditor editor;
    open->setController (builtin);
    editor.setControllerMapping (open);
    auto* deck = findItem (editor, "Player 1_cat");
    ASSERT_NE (deck, nullptr);
    deck->setOpen (true);
    const auto names = itemNames (*deck);
    EXPECT_EQ (std::count (names.begin(), names.end(), juce::String ("Jog Wheel_grp")), 1) << names.joinIntoString ("|");
    open = nullptr;
}

TEST_F (EditorTest, SearchWordsFilterByLabelOrCategory)
{
    struct Case { const char* text; juce::StringArray words; };
    const Case splits[] = {
        { "play pause", { "play", "pause" } },
        { "  jog\tWHEEL\n", { "jog", "WHEEL" } },
        { "\"play pause\" cue", { "\"play pause\"", "cue" } },
        { "", {} },
    };
    for (const auto& c : splits)
        EXPECT_EQ (EventMappingEditor::splitSearchWords (c.text), c.words) << c.text;

    EventMappingEditor editor;
    mapping->setController (builtin);
    editor.setControllerMapping (mapping);
    editor.getSearchField().setText ("PLAY pause", true);
    tandro::test::runPendingMessages();
    EXPECT_TRUE (editor.matchesSearch ("Play / Pause"));
    EXPECT_FALSE (editor.matchesSearch ("Cue"));
    auto* current = findItem (editor, "Current Player_cat");
    ASSERT_NE (current, nullptr);
    current->setOpen (true);
    EXPECT_EQ (itemNames (*current), juce::StringArray (node (254, 1)));
    // The category matches every control of it.
    editor.getSearchField().setText ("player", true);
    tandro::test::runPendingMessages();
    current = findItem (editor, "Current Player_cat");
    ASSERT_NE (current, nullptr);
    EXPECT_TRUE (current->isOpen()) << "openness is kept across the rebuild";
    EXPECT_EQ (itemNames (*current).size(), 2);
    editor.getSearchField().setText ("nothing like it", true);
    tandro::test::runPendingMessages();
    EXPECT_EQ (itemNames (editor), juce::StringArray ("Application_cat"));
}

TEST_F (EditorTest, RowsOfACustomControllerRemoveAndOfABuiltInOneOnlyShow)
{
    ScopedDialogs dialogs;
    auto mine = addCustom ("Mine", keyMapping ("return", "@ctl[1][254][0][1]") + keyMapping ("spacebar", "@ctl[1][254][0][1]")
                                       + keyMapping ("C", "@ctl[1][254][0][2]") + keyMapping ("Z", "@ctl[1][9][0][1]"));
    EventMappingEditor editor;
    editor.setBounds (0, 0, 400, 300);
    tandro::test::TestWindow window (editor, juce::Colours::white);
    mapping->setController (mine);
    editor.setControllerMapping (mapping);
    auto* current = findItem (editor, "Current Player_cat");
    ASSERT_NE (current, nullptr);
    current->setOpen (true);
    auto* play = findItem (editor, node (254, 1));
    ASSERT_NE (play, nullptr);
    auto* row = rowOf (editor, play);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumButtons(), 5);
    EXPECT_EQ (row->getButton (0)->getName(), "return");
    EXPECT_EQ (row->getButton (1)->getName(), "spacebar");
    EXPECT_EQ (row->getLabel(), "Play / Pause");
    // Learning comes later: change and create stay disabled; remove works.
    EXPECT_FALSE (row->getButton (0)->isEnabled());
    EXPECT_FALSE (row->getButton (4)->isEnabled());
    EXPECT_TRUE (row->getButton (3)->isVisible());
    EXPECT_EQ (row->getButton (3)->getTooltip(), "Remove mapping...");
    // The disabled create button is drawn fainter than the remove button.
    const auto strongestAlpha = [] (juce::Component& c)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), false);
        int most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = std::max (most, (int) image.getPixelAt (x, y).getAlpha());
        return most;
    };
    EXPECT_LT (strongestAlpha (*row->getButton (4)), strongestAlpha (*row->getButton (3)) / 2);
    tandro::test::saveSnapshot (editor);

    // Two mappings: the remove button asks which one.
    dialogs.menuChoice = 1;
    row->getButton (3)->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (dialogs.menus, juce::StringArray ("return|spacebar"));
    EXPECT_EQ (mapping->getInputSet().countMappings (ControlAddress (PlayerFamily, 254, 0, 1)), 1);
    play = findItem (editor, node (254, 1));
    ASSERT_NE (play, nullptr) << "the row is rebuilt";
    row = rowOf (editor, play);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumButtons(), 4);
    EXPECT_EQ (row->getButton (0)->getName(), "spacebar");
    // One mapping: removed at once, no question.
    row->getButton (2)->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (dialogs.menus.size(), 1);
    EXPECT_EQ (mapping->getInputSet().countMappings (ControlAddress (PlayerFamily, 254, 0, 1)), 0);
    // The edit reaches the document a turn later, and so its file a second later.
    tandro::test::runPendingMessages();
    mine->getDocument()->flushPendingSave();
    EXPECT_EQ (mappingsInFile (mine->getDocument()->getFile()), 2) << "the unknown target's mapping stays in the file";

    // The built-in layout: no remove, create or edit buttons.
    mapping->setController (builtin);
    editor.setControllerMapping (mapping);
    current = findItem (editor, "Current Player_cat");
    ASSERT_NE (current, nullptr);
    current->setOpen (true);
    play = findItem (editor, node (254, 1));
    row = rowOf (editor, play);
    ASSERT_NE (row, nullptr);
    EXPECT_FALSE (row->getButton (0)->isEnabled());
    for (int i = 1; i < row->getNumButtons(); ++i)
        EXPECT_FALSE (row->getButton (i)->isVisible()) << i;
}

TEST_F (EditorTest, ClearAllAsksAndOnlyForACustomController)
{
    ScopedDialogs dialogs;
    auto mine = addCustom ("Mine", keyMapping ("return", "@ctl[1][254][0][1]") + keyMapping ("C", "@ctl[1][254][0][2]"));
    EventMappingEditor editor;
    mapping->setController (builtin);
    editor.setControllerMapping (mapping);
    editor.showMappingsMenu();
    EXPECT_TRUE (dialogs.menus.isEmpty()) << "no menu for a built-in layout";

    mapping->setController (mine);
    editor.setControllerMapping (mapping);
    dialogs.menuChoice = 1;
    dialogs.answer = false;
    editor.showMappingsMenu();
    EXPECT_EQ (dialogs.menus, juce::StringArray ("Mappings|Clear All"));
    EXPECT_EQ (dialogs.questions, juce::StringArray ("Reset to defaults|Reset all the mappings?|Reset"));
    EXPECT_EQ (mapping->getInputSet().countMappings (ControlAddress (PlayerFamily, 254, 0, 2)), 1);
    dialogs.answer = true;
    editor.showMappingsMenu();
    EXPECT_EQ (mapping->getInputSet().countMappings (ControlAddress (PlayerFamily, 254, 0, 2)), 0);
}

TEST_F (EditorTest, NarrowRowsHideTheLeftmostChangeButtonsAndEnableEdit)
{
    auto mine = addCustom ("Mine", keyMapping ("return", "@ctl[1][254][0][1]") + keyMapping ("spacebar", "@ctl[1][254][0][1]")
                                       + keyMapping ("A", "@ctl[1][254][0][1]"));
    core::Ref<LearningMapping> learning (new LearningMapping (centre, &aliases, false));
    learning->learns = true;
    EventMappingEditor editor;
    editor.setBounds (0, 0, 600, 300);
    tandro::test::TestWindow window (editor, juce::Colours::white);
    learning->setController (mine);
    editor.setControllerMapping (learning);
    auto* current = findItem (editor, "Current Player_cat");
    current->setOpen (true);
    auto* play = findItem (editor, node (254, 1));
    auto* row = rowOf (editor, play);
    ASSERT_NE (row, nullptr);
    row->setSize (560, 20);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (row->getButton (i)->isVisible()) << i;
    EXPECT_FALSE (row->getButton (3)->isEnabled()) << "edit: nothing hidden";
    row->setSize (260, 20);
    EXPECT_FALSE (row->getButton (0)->isVisible());
    EXPECT_TRUE (row->getButton (2)->isVisible());
    EXPECT_TRUE (row->getButton (3)->isEnabled());

    // This mapping learns: change, edit and create ask it.
    row->getButton (2)->triggerClick();
    tandro::test::runPendingMessages();
    ASSERT_EQ (learning->learnt.size(), 1u);
    EXPECT_EQ (learning->learnt[0].second, 2);
    learning = nullptr;
}
