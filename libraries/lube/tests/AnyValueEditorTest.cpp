#include <lube/objects/lube_AnyValueEditor.h>
#include <lube/types/lube_EmptyType.h>
#include <lube/types/lube_Range.h>

#include "CountedTestType.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A number in the open range ]0, 10[, written with one decimal.
struct OpenTenType : lube::EmptyType
{
    LUBE_DECLARE_TYPE_INSTANCE (OpenTenType)
    using Payload = double;
    void store (Data& d, double v) const { d.setDouble (v); }
    void assign (Data& d, double v) const { d.setDouble (v); }
    double read (const Data& d) const { return d.getDouble(); }
    void copy (const Data& s, Data& d) const override { d = s; }
    void destroy (Data& d) const override { d.clear(); }
    bool isComparable (const Data&) const override { return true; }
    bool canCompare (const Data&, const Data&) const override { return true; }
    int32_t compare (const Data& a, const Data& b) const override { return read (a) < read (b) ? -1 : (read (a) > read (b) ? 1 : 0); }
    bool isNumeric (const Data&) const override { return true; }
    double getNumeric (const Data& d) const override { return read (d); }
    bool setNumeric (Data& d, double x) const override
    {
        d.setDouble (x);
        return true;
    }
    void getNumericRange (const Data&, lube::NumericRange& r) const override
    {
        r = lube::NumericRange (lube::NumberRange (0.0, true, 10.0, true), 1.0, 0.1);
    }
    std::unique_ptr<lube::NumberFormatter> createNumberFormatter (const Data&) const override
    {
        return std::make_unique<lube::DecimalNumberFormatter> (1, juce::String(), false);
    }
    juce::String prettyPrint (const Data& d) const override { return juce::String (read (d)); }
    juce::String serialize (const Data& d) const override { return juce::String (read (d)); }
};

struct ChangeCount : lube::ValueListener
{
    void valueTypeChanged (lube::Value*) override {}
    void valueChanged (lube::Value*) override { ++changes; }
    int changes = 0;
};

struct FinishLog : lube::ValueEditorListener
{
    void editFinished (lube::ValueEditor* e) override { editors.push_back (e); }
    std::vector<lube::ValueEditor*> editors;
};

lube::ValueRef refOf (const lube::Value& v) { return new lube::Value (v); }

// A value of no interface at all.
struct BareType : lube::EmptyType
{
    LUBE_DECLARE_TYPE_INSTANCE (BareType)
    using Payload = int32_t;
    void store (Data& d, int32_t v) const { d.setInt32 (v); }
    void assign (Data& d, int32_t v) const { d.setInt32 (v); }
    int32_t read (const Data& d) const { return d.getInt32(); }
    void copy (const Data& s, Data& d) const override { d = s; }
    void destroy (Data& d) const override { d.clear(); }
    bool isPrettyPrintable (const Data&) const override { return false; }
    bool isSerializable (const Data&) const override { return false; }
    juce::String prettyPrint (const Data&) const override { return {}; }
    juce::String serialize (const Data&) const override { return {}; }
};
} // namespace

TEST (AnyValueEditor, ChoosesTheFirstInnerEditorThatTakesTheValue)
{
    lube::AnyValueEditor editor;
    editor.setSize (100, 20);
    const struct { lube::Value value; lube::ValueEditor* expected; } cases[] = {
        { lube::Value (true), &editor.getLogicEditor() },
        { lube::Value::of<CountedType<3>> (1), &editor.getEnumerableEditor() },
        { lube::Value (2.5), &editor.getNumericEditor() },
        { lube::Value (juce::String ("House")), &editor.getSerializableEditor() },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (editor.setValue (refOf (c.value)));
        EXPECT_EQ (editor.getShownEditor(), c.expected);
        auto* shown = editor.getShownComponent();
        ASSERT_NE (shown, nullptr);
        EXPECT_TRUE (shown->isVisible());
        EXPECT_EQ (shown->getBounds(), editor.getLocalBounds());
        int visible = 0;
        for (auto* child : editor.getChildren())
            visible += child->isVisible() ? 1 : 0;
        EXPECT_EQ (visible, 1);
    }
    EXPECT_TRUE (editor.getValue().isVoid());
}

TEST (AnyValueEditor, KeepsTheSameInnerEditorShownAndShowsNothingForAValueNoneTakes)
{
    lube::AnyValueEditor editor;
    editor.setSize (100, 20);
    ASSERT_TRUE (editor.setValue (refOf (lube::Value (1.5))));
    auto* shown = editor.getShownComponent();
    shown->setBounds (1, 1, 10, 10); // a second value of the same editor leaves it where it is
    EXPECT_TRUE (editor.setValue (refOf (lube::Value (3.5))));
    EXPECT_EQ (editor.getShownComponent(), shown);
    EXPECT_EQ (shown->getBounds(), juce::Rectangle<int> (1, 1, 10, 10));
    EXPECT_EQ (editor.getNumericEditor().getText(), "3.500");

    EXPECT_FALSE (editor.setValue (refOf (lube::Value::of<BareType> (1))));
    EXPECT_EQ (editor.getShownEditor(), nullptr);
    for (auto* child : editor.getChildren())
        EXPECT_FALSE (child->isVisible());
    EXPECT_FALSE (editor.getNumericEditor().hasValue());
    EXPECT_FALSE (editor.setValue (refOf (lube::Value::of<BareType> (2))));
    EXPECT_FALSE (editor.setValue (nullptr));
}

TEST (AnyValueEditor, ListenersHearTheAnyValueEditorFinish)
{
    lube::AnyValueEditor editor;
    FinishLog log;
    editor.addEditorListener (&log);
    auto value = refOf (lube::Value (juce::String ("Deep")));
    ASSERT_TRUE (editor.setValue (value));
    auto& text = editor.getSerializableEditor();
    text.setText ("Techno", juce::dontSendNotification);
    text.commit();
    EXPECT_EQ (value->serialize(), "Techno");
    ASSERT_EQ (log.editors.size(), 1u);
    EXPECT_EQ (log.editors[0], &editor);
    editor.removeEditorListener (&log);
}

// An owner refreshes and starts the edit through the any-value editor; the
// inner editor shown does both, and the value held stays as it was.
TEST (AnyValueEditor, ShowValueAndBeginEditingReachTheInnerEditorShown)
{
    lube::AnyValueEditor empty;
    empty.showValue (lube::Value (1.0)); // nothing shown: nothing to do
    empty.beginEditing();

    juce::Component window;
    lube::AnyValueEditor editor;
    window.addAndMakeVisible (editor);
    window.setBounds (0, 0, 120, 30);
    editor.setBounds (0, 0, 100, 20);
    auto value = refOf (lube::Value (2.5));
    ASSERT_TRUE (editor.setValue (value));
    auto& numeric = editor.getNumericEditor();
    ASSERT_EQ (numeric.getText(), "2.500");

    editor.showValue (lube::Value (7.25));
    EXPECT_EQ (numeric.getText(), "7.250");
    EXPECT_EQ (value->getNumeric(), 2.5);
    editor.showValue (lube::Value (juce::String ("text"))); // not a number: the text stays
    EXPECT_EQ (numeric.getText(), "7.250");

    window.addToDesktop (0);
    window.setVisible (true);
    editor.beginEditing();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return numeric.hasKeyboardFocus (false); }));
    window.removeFromDesktop();
}

TEST (EnumerableValueEditor, EditsUpTo256ItemsAndRefuses257)
{
    lube::EnumerableValueEditor editor;
    EXPECT_FALSE (editor.isEnabled());
    EXPECT_TRUE (editor.setValue (refOf (lube::Value::of<CountedType<256>> (255))));
    EXPECT_EQ (editor.getNumChoices(), 256);
    EXPECT_EQ (editor.getNumItems(), 256);
    EXPECT_EQ (editor.getItemId (0), 1);
    EXPECT_EQ (editor.getItemId (255), 256);
    EXPECT_EQ (editor.getSelectedItemIndex(), 255);
    EXPECT_EQ (editor.getChoiceValue (7).getItemIndex().get(), 7);
    EXPECT_TRUE (editor.isEnabled());

    EXPECT_TRUE (editor.setValue (refOf (lube::Value::of<CountedType<3>> (0))));
    EXPECT_EQ (editor.getNumChoices(), 3);
    EXPECT_EQ (editor.getNumItems(), 3);
    EXPECT_EQ (editor.getItemText (2), "item 2");

    EXPECT_FALSE (editor.setValue (refOf (lube::Value::of<CountedType<257>> (0))));
    EXPECT_EQ (editor.getNumChoices(), 0);
    EXPECT_EQ (editor.getNumItems(), 0);
    EXPECT_FALSE (editor.isEnabled());
}

TEST (EnumerableValueEditor, ChoosingAnItemSetsTheValueAndTheCurrentOneSendsNothing)
{
    lube::EnumerableValueEditor editor;
    auto value = refOf (lube::Value::of<CountedType<4>> (1));
    ChangeCount count;
    value->addListener (&count);
    ASSERT_TRUE (editor.setValue (value));

    editor.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (count.changes, 0);
    editor.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (count.changes, 1);
    EXPECT_EQ (value->getItemIndex().get(), 3);

    value->setItemIndex (lube::Index (2));
    EXPECT_EQ (editor.getSelectedItemIndex(), 2);
    value->removeListener (&count);
}

TEST (PopupValueViewer, ShowsAValueThroughItsViewerAndTriggersThoughItTakesNoClicks)
{
    lube::EnumerableValueEditor editor;
    ASSERT_TRUE (editor.setValue (refOf (lube::Value::of<CountedType<2>> (0))));
    auto* viewer = editor.getChoiceViewer (1);
    ASSERT_NE (viewer, nullptr);
    EXPECT_TRUE (viewer->isTriggeredAutomatically());
    bool selfClicks = true, childClicks = true;
    viewer->getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (viewer->getChild().getShownViewer(), &viewer->getChild().getPrettyPrintableViewer());
    EXPECT_EQ (viewer->getChild().getPrettyPrintableViewer().getText(), "item 1");

    // The popup lists every choice by its viewer, with the choice's id.
    auto menu = editor.createPopup();
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ++items;
        EXPECT_EQ (it.getItem().customComponent.get(), editor.getChoiceViewer (it.getItem().itemID - 1));
    }
    EXPECT_EQ (items, 2);

    lube::PopupValueViewer empty;
    EXPECT_FALSE (empty.setValue (refOf (lube::Value::of<BareType> (0))));
    EXPECT_EQ (empty.getChild().getShownViewer(), nullptr);
    EXPECT_EQ (empty.getChild().getNumChildComponents(), 0);
}

TEST (AnyValueViewer, ShowsTheFirstViewerThatTakesTheValue)
{
    lube::AnyValueViewer viewer;
    EXPECT_TRUE (viewer.setValue (refOf (lube::Value::of<CountedType<2>> (1))));
    EXPECT_EQ (viewer.getShownViewer(), &viewer.getPrettyPrintableViewer());
    EXPECT_EQ (viewer.getNumChildComponents(), 1);
    EXPECT_TRUE (viewer.setValue (refOf (lube::Value (juce::String ("Title")))));
    EXPECT_EQ (viewer.getShownViewer(), &viewer.getPrettyPrintableViewer());
    EXPECT_FALSE (viewer.setValue (refOf (lube::Value::of<BareType> (1))));
    EXPECT_EQ (viewer.getShownViewer(), nullptr);
    EXPECT_EQ (viewer.getNumChildComponents(), 0);
    EXPECT_TRUE (viewer.getPrettyPrintableViewer().getText().isEmpty());
}

// Viewers and editors are value bindings: what their binding's setModel and
// clearModel do is what setValue and clearValue do, through any of their
// bases; an editor's listeners are those of its broadcaster; both are surfaces.
TEST (ValueViewersAndEditors, AreValueBindingsBroadcastersAndSurfaces)
{
    static_assert (std::is_base_of_v<core::Viewer<lube::Value, lube::ValueListener, core::Empty>, lube::ValueViewer>);
    static_assert (std::is_base_of_v<core::Editor<lube::Value, lube::ValueListener, core::Empty>, lube::ValueEditor>);
    static_assert (std::is_base_of_v<lube::ValueEditorBroadcaster, lube::ValueEditor>);
    static_assert (std::is_base_of_v<lube::Surface, lube::ValueViewer> && std::is_base_of_v<lube::Surface, lube::ValueEditor>);

    lube::AnyValueViewer viewer;
    core::Viewer<lube::Value, lube::ValueListener, core::Empty>& viewerBinding = viewer;
    EXPECT_TRUE (viewerBinding.setModel (refOf (lube::Value (juce::String ("Title")))));
    EXPECT_EQ (viewer.getShownViewer(), &viewer.getPrettyPrintableViewer());
    EXPECT_EQ (viewer.getPrettyPrintableViewer().getText(), "Title");
    viewerBinding.clearModel();
    EXPECT_EQ (viewer.getShownViewer(), nullptr);
    EXPECT_EQ (viewer.getNumChildComponents(), 0);
    EXPECT_FALSE (viewer.getPrettyPrintableViewer().hasValue());

    lube::AnyValueEditor editor;
    editor.setSize (100, 20);
    core::Editor<lube::Value, lube::ValueListener, core::Empty>& editorBinding = editor;
    EXPECT_TRUE (editorBinding.setEdited (refOf (lube::Value (2.5))));
    EXPECT_EQ (editor.getShownEditor(), &editor.getNumericEditor());
    editor.clearValue();
    EXPECT_EQ (editor.getShownEditor(), nullptr);
    EXPECT_FALSE (editor.getNumericEditor().hasValue());
    for (auto* child : editor.getChildren())
        EXPECT_FALSE (child->isVisible());

    // A plain inner editor: its held value goes with clearModel, once.
    auto& numeric = editor.getNumericEditor();
    const auto held = refOf (lube::Value (4.5));
    ASSERT_TRUE (numeric.setValue (held));
    EXPECT_EQ (held->getNumListeners(), 1);
    static_cast<core::Editor<lube::Value, lube::ValueListener, core::Empty>&> (numeric).clearModel();
    EXPECT_FALSE (numeric.hasValue());
    EXPECT_EQ (held->getNumListeners(), 0);

    FinishLog log;
    lube::ValueEditorBroadcaster& broadcaster = numeric;
    const int before = broadcaster.getNumListeners(); // the any-value editor listens to it
    numeric.addEditorListener (&log);
    EXPECT_TRUE (broadcaster.hasListener (&log));
    numeric.notifyEditFinishedAlways();
    EXPECT_EQ (log.editors, std::vector<lube::ValueEditor*> { &numeric });
    numeric.removeEditorListener (&log);
    EXPECT_EQ (broadcaster.getNumListeners(), before);

    EXPECT_EQ (&static_cast<lube::Surface&> (viewer).getComponent(), &viewer);
    EXPECT_EQ (&static_cast<lube::Surface&> (numeric).getComponent(), static_cast<juce::Component*> (&numeric));
}

// Viewers and editors hold no style of their own: what they draw and the font
// they type in follow the surface they sit in, and change with it.
TEST (ValueViewersAndEditors, PaintWithTheStyleOfTheSurfaceTheySitIn)
{
    lube::CustomSurface<juce::Component> parent;
    parent.setSize (200, 40);
    lube::AnyValueViewer viewer;
    lube::AnyValueEditor editor;
    parent.addSurface (viewer);
    parent.addSurface (editor);
    viewer.setBounds (0, 0, 200, 20);
    editor.setBounds (0, 20, 200, 20);

    lube::Style red;
    red.setTextColour (juce::Colour (0xffff0000));
    red.setFont (juce::Font (17.0f));
    parent.setStyle (red);

    ASSERT_TRUE (viewer.setValue (refOf (lube::Value (juce::String ("Deep House")))));
    ASSERT_TRUE (editor.setValue (refOf (lube::Value (juce::String ("Techno")))));
    auto& inner = *viewer.getShownViewer();
    EXPECT_FALSE (inner.hasOwnStyle());
    EXPECT_EQ (inner.getStyle(), red);
    EXPECT_EQ (editor.getSerializableEditor().getStyle(), red);
    EXPECT_EQ (editor.getSerializableEditor().getFont().getHeight(), 17.0f);

    const auto image = tandro::test::paintToImage (viewer);
    EXPECT_GT (tandro::test::countPixelsOf (image, juce::Colour (0xffff0000)), 10);

    lube::Style blue (red);
    blue.setTextColour (juce::Colour (0xff0000ff));
    parent.setStyle (blue);
    EXPECT_EQ (inner.getStyle(), blue);
    const auto repainted = tandro::test::paintToImage (viewer);
    EXPECT_EQ (tandro::test::countPixelsOf (repainted, juce::Colour (0xffff0000)), 0);
    EXPECT_GT (tandro::test::countPixelsOf (repainted, juce::Colour (0xff0000ff)), 10);
}

TEST (NumericValueEditor, RefusedTextKeepsTheValueAndPutsItsTextBack)
{
    lube::NumericValueEditor editor;
    auto value = refOf (lube::Value::of<OpenTenType> (4.0));
    ChangeCount count;
    value->addListener (&count);
    ASSERT_TRUE (editor.setValue (value));
    EXPECT_EQ (editor.getText(), "4.0");

    const struct { const char* typed; double kept; juce::String shown; int changes; } cases[] = {
        { "4.0", 4.0, "4.0", 0 },   // the same number sets nothing
        { "abc", 4.0, "4.0", 0 },   // no number
        { "0", 4.0, "4.0", 0 },     // the open lower limit
        { "10", 4.0, "4.0", 0 },    // the open upper limit
        { "12.5", 4.0, "4.0", 0 },  // outside
        { "7.5", 7.5, "7.5", 1 },   // taken
    };
    for (const auto& c : cases)
    {
        count.changes = 0;
        editor.setText (c.typed, juce::dontSendNotification);
        editor.commit();
        EXPECT_EQ (value->getNumeric(), c.kept) << c.typed;
        EXPECT_EQ (editor.getText(), c.shown) << c.typed;
        EXPECT_EQ (count.changes, c.changes) << c.typed;
    }
    value->removeListener (&count);
}

TEST (NumericValueEditor, DefaultFormatterWritesThreeDecimals)
{
    EXPECT_EQ (lube::NumericValueEditor::getDefaultFormatter().format (1.5), "1.500");
}

TEST (TextValueEditor, EscapePutsTheValueTextBackAndReturnWritesIt)
{
    juce::Component holder;
    holder.setSize (200, 60);
    lube::SerializableValueEditor editor;
    juce::TextButton next ("next");
    holder.addAndMakeVisible (editor);
    holder.addAndMakeVisible (next);
    editor.setBounds (0, 0, 200, 24);
    next.setBounds (0, 30, 50, 24);
    next.setWantsKeyboardFocus (true);
    tandro::test::TestWindow window (holder);
    auto value = refOf (lube::Value (juce::String ("House")));
    ChangeCount count;
    value->addListener (&count);
    ASSERT_TRUE (editor.setValue (value));

    ASSERT_TRUE (tandro::test::giveKeyboardFocus (editor));
    editor.setText ("Trance", juce::dontSendNotification);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getText() == "House"; }));
    EXPECT_EQ (value->serialize(), "House");
    EXPECT_EQ (count.changes, 0);

    ASSERT_TRUE (tandro::test::giveKeyboardFocus (editor));
    editor.setText ("Trance", juce::dontSendNotification);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return value->serialize() == "Trance"; }));
    EXPECT_EQ (count.changes, 1);
    value->removeListener (&count);
}
