#include "mapped_EventMappingEditor.h"

#include <algorithm>
#include <set>

namespace control
{
namespace
{
ControllerEditorDialogs frameworkDialogs()
{
    ControllerEditorDialogs d;
    d.confirm = [] (const juce::String& title, const juce::String& message, const juce::String& okText)
    {
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, message, okText, {}, nullptr, nullptr);
    };
    d.showMenu = [] (const juce::PopupMenu& shown, juce::Component* at)
    {
        juce::PopupMenu menu (shown);
        auto options = juce::PopupMenu::Options();
        if (at != nullptr)
            options = options.withTargetComponent (at);
        return menu.showMenu (options);
    };
    d.chooseImportFile = []
    {
        juce::FileChooser chooser ("Import Mapping", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.mappings;*.mappings.xml");
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
    };
    d.chooseExportFile = []
    {
        juce::FileChooser chooser ("Export Mapping", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.mappings;*.mappings.xml");
        return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
    };
    d.tell = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
    };
    return d;
}

const juce::String applicationCategory ("Application"), modifiersCategory ("Modifiers");

/** The description of the address's control, when the centre knows it. */
bool describe (EventMappingEditor& editor, const ControlAddress& address, ControlInfo& info)
{
    auto* centre = editor.getCentre();
    return centre != nullptr && centre->findControlInfo (address, info);
}

juce::String displayName (EventMappingEditor& editor, const ControlAddress& address)
{
    auto* centre = editor.getCentre();
    return centre != nullptr ? centre->getControlLabel (address) : juce::String();
}

/** The mapping text of a change button: its name, else its event's description. */
juce::String mappingText (EventMappingSet& set, const ControlAddress& address, int index, bool corruptUnlessOneEvent, const juce::String& fallback)
{
    EventMapping out;
    set.getMappingAt (address, index, out);
    if (out.getEventCount() == 0 || (corruptUnlessOneEvent && out.getEventCount() != 1))
        return corruptUnlessOneEvent ? juce::String ("corrupted mapping") : fallback;
    const auto name = set.getMappingName (out.getEvent (0));
    if (name.isNotEmpty())
        return name;
    return fallback.isNotEmpty() ? fallback : out.getEvent (0).getDescription (true);
}

/** The entries of the pick menu of an address's mappings: ids 1 to n. */
juce::PopupMenu mappingsMenu (EventMappingSet& set, const ControlAddress& address, bool grouped)
{
    juce::PopupMenu menu;
    const int n = set.countMappings (address);
    for (int i = 0; i < n; ++i)
    {
        EventMapping out;
        set.getMappingAt (address, i, out);
        const auto text = grouped || out.getEventCount() == 0 ? juce::String (i) : out.getEvent (0).getDescription (true);
        menu.addItem (i + 1, text);
    }
    return menu;
}

//==============================================================================
/** The disc icons of the create, remove and edit buttons, in a 100 by 100 box. */
juce::Path discIcon (int kind)
{
    juce::Path p;
    p.addEllipse (0, 0, 100, 100);
    p.setUsingNonZeroWinding (false);
    if (kind == 0)
    {
        p.addRectangle (22, 43, 56, 14);
        p.addRectangle (43, 22, 14, 21);
        p.addRectangle (43, 57, 14, 21);
    }
    else if (kind == 1)
    {
        p.addRectangle (22, 43, 56, 14);
    }
    else
    {
        p.addTriangle (22, 29, 78, 29, 50, 78);
    }
    return p;
}

juce::Path ringsIcon()
{
    juce::Path p;
    for (float shift : { 0.0f, 30.0f })
        p.addPieSegment (shift, 0, 100, 100, -0.2f, 3.3415928f, 0.75f);
    return p;
}
} // namespace

ControllerEditorDialogs& ControllerEditorDialogs::current()
{
    static ControllerEditorDialogs dialogs = frameworkDialogs();
    return dialogs;
}

void ControllerEditorDialogs::reset() { current() = frameworkDialogs(); }

//==============================================================================
EventMappingEditor::MappingButton::MappingButton (EventMappingEditor& e, const juce::String& name, const ControlAddress& a)
    : juce::Button (name), editor (e), address (a)
{
    setWantsKeyboardFocus (false);
}

void EventMappingEditor::MappingButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (hasKeyboardFocus (false))
    {
        g.setColour (editor.textColour.withAlpha (0.4f));
        g.drawRect (getLocalBounds(), 1);
    }
}

int EventMappingEditor::MappingButton::clampedTextWidth (const juce::String& text, int h)
{
    if (h <= 0)
        return 0;
    const int w = juce::Font ((float) h * 0.6f).getStringWidth (text) + 6;
    return juce::jlimit (4 * h, 8 * h, w);
}

void EventMappingEditor::MappingButton::paintChange (juce::Graphics& g, bool over, bool down, const juce::String& caption)
{
    MappingButton::paintButton (g, over, down);
    const auto r = getLocalBounds();
    if (isEnabled())
    {
        g.setColour (juce::Colours::black.withAlpha (down ? 0.4f : over ? 0.2f : 0.1f));
        g.fillRect (r);
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.fillRect (r.getX(), r.getY(), r.getWidth(), 2);
        g.fillRect (r.getX(), r.getY(), 2, r.getHeight());
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRect (r.getX(), r.getBottom() - 2, r.getWidth(), 2);
        g.fillRect (r.getRight() - 2, r.getY(), 2, r.getHeight());
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawRect (r, 1);
    }
    g.setColour (editor.textColour);
    g.setFont ((float) getHeight() * 0.6f);
    g.drawFittedText (TRANS (caption), r.reduced (3, 0), juce::Justification::centred, 1, 0.7f);
}

void EventMappingEditor::MappingButton::paintIcon (juce::Graphics& g, bool over, bool down, int kind, juce::Colour colour, bool complex)
{
    MappingButton::paintButton (g, over, down);
    // A button whose action is not offered is drawn faint: the icon alone
    // would look as it does when it can be pressed.
    const float alpha = ! isEnabled() ? 0.12f : down ? 0.7f : over ? 0.5f : 0.3f;
    const auto area = getLocalBounds().reduced (1).toFloat();
    const float side = std::min (area.getWidth(), area.getHeight());
    const auto box = juce::Rectangle<float> (area.getX(), area.getCentreY() - side / 2, side, side);
    if (complex)
    {
        auto rings = ringsIcon();
        const auto ringBox = juce::Rectangle<float> (area.getX(), area.getBottom() - side / 2, side * 0.65f, side / 2);
        rings.applyTransform (rings.getTransformToScaleToFit (ringBox, true, juce::Justification::bottomLeft));
        g.setColour (colour.withAlpha (alpha * 0.7f));
        g.fillPath (rings);
    }
    auto icon = discIcon (kind);
    icon.applyTransform (icon.getTransformToScaleToFit (box, true, juce::Justification::centredLeft));
    g.setColour (colour.withAlpha (alpha));
    g.fillPath (icon);
}

namespace
{
using MappingButton = EventMappingEditor::MappingButton;

struct SimpleMappingCreateButton : MappingButton
{
    SimpleMappingCreateButton (EventMappingEditor& e, const ControlAddress& a) : MappingButton (e, {}, a) { setTooltip ("Add mapping..."); }
    int getButtonWidth (int h) const override { return h; }
    void paintButton (juce::Graphics& g, bool over, bool down) override { paintIcon (g, over, down, 0, editor.createColour, false); }
    void clicked() override { editor.learn (address, -1); }
};

struct SimpleMappingChangeButton : MappingButton
{
    SimpleMappingChangeButton (EventMappingEditor& e, const ControlAddress& a, const juce::String& caption, int number)
        : MappingButton (e, caption, a), mappingNumber (number)
    {
        setTooltip ("Change mapping...");
        setTriggeredOnMouseDown (true);
    }
    int getButtonWidth (int h) const override { return clampedTextWidth (getName(), h); }
    void paintButton (juce::Graphics& g, bool over, bool down) override { paintChange (g, over, down, getName()); }
    void clicked() override { editor.learn (address, mappingNumber); }
    int mappingNumber;
};

/** The edit and remove buttons pick among several mappings with a menu. */
struct PickingButton : MappingButton
{
    PickingButton (EventMappingEditor& e, const juce::String& name, const ControlAddress& a, bool g) : MappingButton (e, name, a), grouped (g) {}
    /** The mapping number picked, -1 for none. */
    int pick()
    {
        auto* set = editor.getSet();
        if (set == nullptr)
            return -1;
        const int n = set->countMappings (address);
        if (n == 1)
            return 0;
        if (n < 1)
            return -1;
        return ControllerEditorDialogs::current().showMenu (mappingsMenu (*set, address, grouped), this) - 1;
    }
    bool grouped;
};

struct EditButton : PickingButton
{
    EditButton (EventMappingEditor& e, const juce::String& name, const ControlAddress& a, bool g) : PickingButton (e, name, a, g) {}
    void clicked() override
    {
        if (const int k = pick(); k >= 0)
            editor.learn (address, k);
    }
};

struct RemoveButton : PickingButton
{
    RemoveButton (EventMappingEditor& e, const ControlAddress& a, bool g) : PickingButton (e, {}, a, g) {}
    void clicked() override
    {
        // The removal rebuilds the tree, which deletes this button.
        const auto target = address;
        if (const int k = pick(); k >= 0)
            if (auto* set = editor.getSet())
                set->removeMappingAt (target, k);
    }
};

struct SimpleMappingEditButton : EditButton
{
    SimpleMappingEditButton (EventMappingEditor& e, const ControlAddress& a) : EditButton (e, {}, a, false) { setTooltip ("Change mapping..."); }
    int getButtonWidth (int h) const override { return isVisible() ? h : 0; }
    void paintButton (juce::Graphics& g, bool over, bool down) override { paintIcon (g, over, down, 2, editor.editColour, false); }
};

struct SimpleMappingRemoveButton : RemoveButton
{
    SimpleMappingRemoveButton (EventMappingEditor& e, const ControlAddress& a) : RemoveButton (e, a, false) { setTooltip ("Remove mapping..."); }
    int getButtonWidth (int h) const override { return isVisible() ? h : 0; }
    void paintButton (juce::Graphics& g, bool over, bool down) override { paintIcon (g, over, down, 1, editor.removeColour, false); }
};

struct ComplexMappingCreateButton : MappingButton
{
    ComplexMappingCreateButton (EventMappingEditor& e, const ControlAddress& a) : MappingButton (e, {}, a) { setTooltip ("Add complex mapping..."); }
    int getButtonWidth (int h) const override { return h + h / 2; }
    void paintButton (juce::Graphics& g, bool over, bool down) override { paintIcon (g, over, down, 0, editor.createColour, true); }
    void clicked() override { editor.learn (address, -1); }
};

struct ComplexMappingChangeButton : MappingButton
{
    ComplexMappingChangeButton (EventMappingEditor& e, const ControlAddress& a, juce::uint8 i, int number, const juce::String& g, const juce::String& t)
        : MappingButton (e, "ComplexMappingChangeButton", a), instance (i), mappingNumber (number), group (g), caption (t)
    {
        setTooltip ("Change complex mapping...");
        setTriggeredOnMouseDown (true);
    }
    int getButtonWidth (int h) const override { return clampedTextWidth (group, h); }
    void paintButton (juce::Graphics& g, bool over, bool down) override { paintChange (g, over, down, caption); }
    void clicked() override
    {
        auto* centre = editor.getCentre();
        if (centre == nullptr)
            return;
        const auto members = centre->getAddressesOfGroup (group, instance);
        if (! members.empty())
            editor.learn (members.front(), mappingNumber);
    }
    juce::uint8 instance;
    int mappingNumber;
    juce::String group, caption;
};

struct ComplexMappingEditButton : EditButton
{
    ComplexMappingEditButton (EventMappingEditor& e, const ControlAddress& a) : EditButton (e, "ComplexMappingEditButton", a, true)
    {
        setTooltip ("Change complex mapping...");
    }
    int getButtonWidth (int h) const override { return isVisible() ? h + h / 2 : 0; }
    void paintButton (juce::Graphics& g, bool over, bool down) override { paintIcon (g, over, down, 2, editor.editColour, true); }
};

struct ComplexMappingRemoveButton : RemoveButton
{
    ComplexMappingRemoveButton (EventMappingEditor& e, const ControlAddress& a) : RemoveButton (e, a, true) { setTooltip ("Remove complex mapping..."); }
    int getButtonWidth (int h) const override { return isVisible() ? h + h / 2 : 0; }
    void paintButton (juce::Graphics& g, bool over, bool down) override { paintIcon (g, over, down, 1, editor.removeColour, true); }
};
} // namespace

//==============================================================================
EventMappingEditor::MappingRow::MappingRow (EventMappingEditor& e) : editor (e) {}

void EventMappingEditor::MappingRow::addButtons (const ControlAddress& address, std::vector<std::unique_ptr<MappingButton>> changes,
                                                 std::unique_ptr<MappingButton> edit, std::unique_ptr<MappingButton> remove,
                                                 std::unique_ptr<MappingButton> create)
{
    auto* set = editor.getSet();
    const int n = set != nullptr ? set->countMappings (address) : 0;
    const bool learning = editor.canLearn();
    for (auto& change : changes)
    {
        change->setEnabled (! isReadOnly() && learning);
        addAndMakeVisible (*change);
        buttons.push_back (std::move (change));
    }
    editButton = edit.get();
    const bool editable = n > 0 && ! isReadOnly();
    for (auto* b : { edit.get(), remove.get(), create.get() })
        addChildComponent (b);
    edit->setVisible (editable);
    remove->setVisible (editable);
    create->setVisible (! isReadOnly() && n < 2147483647);
    create->setEnabled (learning);
    buttons.push_back (std::move (edit));
    buttons.push_back (std::move (remove));
    buttons.push_back (std::move (create));
    if (set != nullptr)
        for (size_t i = 0; i < buttons.size(); ++i)
            set->hook (0);
}

int EventMappingEditor::MappingRow::getLabelWidth() const
{
    return std::max (40, juce::Font ((float) getHeight() * 0.7f).getStringWidth (getLabel()));
}

void EventMappingEditor::MappingRow::resized()
{
    const int h = getHeight();
    const int labelWidth = getLabelWidth();
    int x = getWidth();
    editButton->setEnabled (false);
    bool hidden = false;
    const int changes = (int) buttons.size() - 3;
    for (int i = (int) buttons.size() - 1; i >= 0; --i)
    {
        auto& b = *buttons[(size_t) i];
        const int w = b.getButtonWidth (h - 2);
        b.setBounds (x - w, 1, w, h - 2);
        if (w > 0)
            x -= w + 1;
        if (i < changes)
        {
            const bool fits = x >= labelWidth + 4;
            b.setVisible (fits);
            hidden = hidden || ! fits;
        }
    }
    editButton->setEnabled (hidden && editor.canLearn());
}

void EventMappingEditor::MappingRow::paint (juce::Graphics& g)
{
    const int h = getHeight();
    int right = getWidth();
    for (auto& b : buttons)
        if (b->isVisible())
        {
            right = b->getX();
            break;
        }
    g.setColour (editor.textColour);
    g.setFont ((float) h * 0.7f);
    g.drawFittedText (getLabel(), 4, 0, std::max (40, right - 5), h, juce::Justification::centredLeft, 1, 0.7f);
}

namespace
{
struct SimpleMappingRow : EventMappingEditor::MappingRow
{
    SimpleMappingRow (EventMappingEditor& e, const ControlAddress& a) : MappingRow (e), address (a)
    {
        setName ("SimpleMappingRow");
        std::vector<std::unique_ptr<MappingButton>> changes;
        if (auto* set = editor.getSet())
            for (int i = 0, n = set->countMappings (address); i < n; ++i)
                changes.push_back (std::make_unique<SimpleMappingChangeButton> (editor, address, mappingText (*set, address, i, true, {}), i));
        addButtons (address, std::move (changes), std::make_unique<SimpleMappingEditButton> (editor, address),
                    std::make_unique<SimpleMappingRemoveButton> (editor, address), std::make_unique<SimpleMappingCreateButton> (editor, address));
    }
    juce::String getLabel() const override { return displayName (editor, address); }
    ControlAddress address;
};

struct ComplexMappingRow : EventMappingEditor::MappingRow
{
    ComplexMappingRow (EventMappingEditor& e, const juce::String& g, juce::uint8 i) : MappingRow (e), group (g), instance (i)
    {
        setName ("ComplexMappingRow");
        auto* centre = editor.getCentre();
        const auto members = centre != nullptr ? centre->getAddressesOfGroup (group, instance) : std::vector<ControlAddress>();
        if (! members.empty())
            address = members.front();
        label = displayName (editor, address);
        std::vector<std::unique_ptr<MappingButton>> changes;
        if (auto* set = editor.getSet())
            for (int n = 0, count = set->countMappings (address); n < count; ++n)
                changes.push_back (std::make_unique<ComplexMappingChangeButton> (editor, address, instance, n, group,
                                                                                 mappingText (*set, address, n, false, group)));
        addButtons (address, std::move (changes), std::make_unique<ComplexMappingEditButton> (editor, address),
                    std::make_unique<ComplexMappingRemoveButton> (editor, address), std::make_unique<ComplexMappingCreateButton> (editor, address));
    }
    juce::String getLabel() const override { return label; }
    juce::String group;
    juce::uint8 instance;
    ControlAddress address;
    juce::String label;
};

//==============================================================================
struct MappingsNode : juce::TreeViewItem
{
    MappingsNode (EventMappingEditor& e, const juce::String& l) : editor (e), label (l) {}
    bool mightContainSubItems() override { return true; }
    bool canBeSelected() const override { return true; }
    int getItemHeight() const override { return 28; }
    void paintItem (juce::Graphics& g, int width, int height) override
    {
        g.setColour (editor.textColour);
        g.setFont (juce::Font ((float) height * 0.6f, juce::Font::bold));
        g.drawText (label, 2, 0, width - 2, height, juce::Justification::centredLeft, true);
    }
    void itemClicked (const juce::MouseEvent& e) override
    {
        if (e.mods.isRightButtonDown())
            editor.showMappingsMenu();
    }
    void itemOpennessChanged (bool isNowOpen) override
    {
        if (! isNowOpen)
            clearSubItems();
        else if (getNumSubItems() == 0)
            build();
    }
    virtual void build() = 0;
    void addSimple (const ControlAddress& address);
    EventMappingEditor& editor;
    juce::String label;
};

struct SimpleMappingNode : juce::TreeViewItem
{
    SimpleMappingNode (EventMappingEditor& e, const ControlAddress& a) : editor (e), address (a) {}
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return address.toString() + "_id"; }
    int getItemHeight() const override { return 20; }
    std::unique_ptr<juce::Component> createItemComponent() override { return std::make_unique<SimpleMappingRow> (editor, address); }
    EventMappingEditor& editor;
    ControlAddress address;
};

struct ComplexMappingNode : juce::TreeViewItem
{
    ComplexMappingNode (EventMappingEditor& e, const juce::String& g, juce::uint8 i) : editor (e), group (g), instance (i) {}
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return group + "_grp"; }
    int getItemHeight() const override { return 20; }
    std::unique_ptr<juce::Component> createItemComponent() override { return std::make_unique<ComplexMappingRow> (editor, group, instance); }
    EventMappingEditor& editor;
    juce::String group;
    juce::uint8 instance;
};

void MappingsNode::addSimple (const ControlAddress& address) { addSubItem (new SimpleMappingNode (editor, address)); }

struct ApplicationMappingsNode : MappingsNode
{
    explicit ApplicationMappingsNode (EventMappingEditor& e) : MappingsNode (e, applicationCategory) {}
    juce::String getUniqueName() const override { return "Application_cat"; }
    void build() override
    {
        auto* centre = editor.getCentre();
        if (centre == nullptr)
            return;
        auto commands = centre->getCommandsOfCategory (applicationCategory);
        std::sort (commands.begin(), commands.end(), [] (const ControlAddress& a, const ControlAddress& b) { return a.getValue() < b.getValue(); });
        for (const auto& address : commands)
            if (centre->getControlGroup (address).isEmpty() && editor.isMappable (address))
                addSimple (address);
    }
};

struct DeviceMappingsNode : MappingsNode
{
    DeviceMappingsNode (EventMappingEditor& e, const juce::String& c, juce::uint8 i, const juce::String& l)
        : MappingsNode (e, l.isEmpty() ? c : l), category (c), instance (i)
    {
    }
    juce::String getUniqueName() const override { return label + "_cat"; }
    void build() override
    {
        auto* centre = editor.getCentre();
        if (centre == nullptr)
            return;
        auto controls = centre->getAddressesOfCategory (category, instance);
        for (const auto& command : centre->getCommandsOfCategory (category))
            controls.push_back (command);
        std::set<juce::String> groupsShown;
        for (auto address : controls)
        {
            const auto group = centre->getControlGroup (address);
            if (group.isNotEmpty())
            {
                if (groupsShown.insert (group).second && editor.isMappable (address))
                    addSubItem (new ComplexMappingNode (editor, group, instance));
                continue;
            }
            if (address.getSpace() == ControlAddress::ControlSpace)
                address.setIndex (instance);
            if (editor.isMappable (address))
                addSimple (address);
        }
    }
    juce::String category;
    juce::uint8 instance;
};

struct ModifiersMappingsNode : MappingsNode
{
    explicit ModifiersMappingsNode (EventMappingEditor& e) : MappingsNode (e, modifiersCategory) {}
    juce::String getUniqueName() const override { return "modifiers"; }
    void build() override
    {
        auto* centre = editor.getCentre();
        auto* set = editor.getSet();
        if (centre == nullptr || set == nullptr)
            return;
        for (const auto& address : centre->getModifierAddresses())
            if (set->isDeviceMapping (set->getMappingsFor (address)))
                addSimple (address);
    }
};
} // namespace

//==============================================================================
EventMappingEditorTreeView::EventMappingEditorTreeView (EventMappingEditor& e) : editor (e) {}

void EventMappingEditorTreeView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        editor.showMappingsMenu();
    else
        juce::TreeView::mouseDown (e);
}

EventMappingEditor::EventMappingEditor() : tree (std::make_unique<EventMappingEditorTreeView> (*this))
{
    setLinesDrawnForSubItems (false);
    tree->setName ("EventMappingTree");
    tree->setRootItem (this);
    tree->setRootItemVisible (false);
    tree->setDefaultOpenness (false);
    tree->setIndentSize (16);
    tree->setColour (juce::TreeView::backgroundColourId, backgroundColour);
    addAndMakeVisible (*tree);
    searchField.setName ("EventMappingSearch");
    searchField.setTextToShowWhenEmpty (TRANS ("Search"), juce::Colour (0xFF555555));
    searchField.addListener (this);
    addAndMakeVisible (searchField);
    setEnabled (false);
}

EventMappingEditor::~EventMappingEditor()
{
    searchField.removeListener (this);
    if (listenedSet != nullptr)
        listenedSet->removeListener (this);
    listenedSet = nullptr;
    tree->setRootItem (nullptr);
    mapping = nullptr;
}

juce::TreeView& EventMappingEditor::getTree() noexcept { return *tree; }

EventMappingSet* EventMappingEditor::getSet() const { return mapping != nullptr ? &mapping->getInputSet() : nullptr; }

ControlCenter* EventMappingEditor::getCentre() const { return mapping != nullptr ? &mapping->getInputSet().getControlCenter() : nullptr; }

bool EventMappingEditor::canLearn() const { return mapping != nullptr && mapping->canLearn(); }

juce::String EventMappingEditor::getUniqueName() const
{
    return mapping != nullptr ? mapping->getInputSet().getElementName() : juce::String ("mappings");
}

void EventMappingEditor::setControllerMapping (core::Ref<ControllerMappingWithSets> newMapping)
{
    if (listenedSet != nullptr)
        listenedSet->removeListener (this);
    listenedSet = nullptr;
    mapping = newMapping;
    const auto controller = mapping != nullptr ? mapping->getController() : nullptr;
    setEnabled (controller != nullptr);
    readOnly = controller == nullptr || controller->isBuiltin();
    if (mapping != nullptr)
    {
        listenedSet = &mapping->getInputSet();
        listenedSet->addListener (this);
    }
    mappingsChanged (listenedSet);
}

void EventMappingEditor::mappingsChanged (EventMappingSet*)
{
    const auto state = tree->getOpennessState (true);
    clearSubItems();
    auto* centre = getCentre();
    auto* set = getSet();
    if (centre != nullptr && set != nullptr)
    {
        addSubItem (new ApplicationMappingsNode (*this));
        for (const auto& category : centre->getCategories())
        {
            if (category == applicationCategory || category == modifiersCategory)
                continue;
            const auto instances = centre->getInstancesOfCategory (category);
            if (instances.empty())
                continue;
            const auto controls = centre->getAddressesOfCategory (category, instances.front());
            const auto anyMappable = [&] (juce::uint8 instance)
            {
                for (auto address : controls)
                {
                    if (address.getSpace() == ControlAddress::ControlSpace)
                        address.setIndex (instance);
                    if (isMappable (address))
                        return true;
                }
                return false;
            };
            if (instances.size() > 1)
            {
                auto sorted = instances;
                std::sort (sorted.begin(), sorted.end());
                for (auto instance : sorted)
                    if (anyMappable (instance))
                    {
                        const auto family = controls.empty() ? juce::uint8 (0) : controls.front().getFamily();
                        addSubItem (new DeviceMappingsNode (*this, category, instance, centre->getInstanceName (family, instance)));
                    }
            }
            else if (anyMappable (instances.front()))
            {
                addSubItem (new DeviceMappingsNode (*this, category, instances.front(), {}));
            }
        }
        const auto modifiers = centre->getModifierAddresses();
        if (std::any_of (modifiers.begin(), modifiers.end(), [set] (const ControlAddress& a) { return set->isDeviceMapping (set->getMappingsFor (a)); }))
            addSubItem (new ModifiersMappingsNode (*this));
    }
    if (state != nullptr)
        tree->restoreOpennessState (*state, true);
}

void EventMappingEditor::languageChanged (babylon::Localisation&) { mappingsChanged (getSet()); }

juce::StringArray EventMappingEditor::splitSearchWords (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " \t\r\n", "\"");
    words.removeEmptyStrings();
    return words;
}

void EventMappingEditor::textEditorTextChanged (juce::TextEditor&)
{
    searchText = searchField.getText();
    searchWords = splitSearchWords (searchText);
    mappingsChanged (getSet());
}

bool EventMappingEditor::matchesSearch (const juce::String& text) const
{
    for (const auto& word : searchWords)
        if (word.isNotEmpty() && ! text.containsIgnoreCase (word))
            return false;
    return true;
}

bool EventMappingEditor::isMappable (const ControlAddress& address)
{
    auto* set = getSet();
    ControlInfo info;
    if (set == nullptr || ! set->isDeviceMapping (set->getMappingsFor (address)) || ! describe (*this, address, info))
        return false;
    if (searchText.isNotEmpty())
    {
        const auto label = info.label.isNotEmpty() ? info.label : info.name;
        if (! matchesSearch (label) && ! matchesSearch (info.category))
            return false;
    }
    if (! info.isInput() || info.hidden)
        return false;
    return ! info.restricted || address.getIndex() == ControlAddress::anyByte;
}

void EventMappingEditor::resized()
{
    tree->setBounds (getLocalBounds().withTrimmedBottom (20));
    searchField.setBounds (0, getHeight() - 20, getWidth(), 20);
}

void EventMappingEditor::learn (ControlAddress address, int mappingNumber)
{
    if (mapping == nullptr || ! mapping->canLearn())
        return;
    // The live mapping changes the set, which rebuilds the tree under the
    // caller: the mapping is kept alive meanwhile.
    const core::Ref<ControllerMappingWithSets> keep (mapping);
    keep->learn (address, mappingNumber, &getLookAndFeel());
}

void EventMappingEditor::showMappingsMenu()
{
    const auto controller = mapping != nullptr ? mapping->getController() : nullptr;
    if (controller == nullptr || controller->isBuiltin())
        return;
    juce::PopupMenu menu;
    menu.addSectionHeader ("Mappings");
    menu.addItem (1, "Clear All");
    auto& dialogs = ControllerEditorDialogs::current();
    if (dialogs.showMenu (menu, tree.get()) != 1)
        return;
    if (! dialogs.confirm (TRANS ("Reset to defaults"), "Reset all the mappings?", "Reset"))
        return;
    if (auto* set = getSet())
        set->clear();
}
} // namespace control
