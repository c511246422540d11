#include <stuff/stuff_NodeDock.h>

#include <stuff/stuff_RepositoryLookAndFeel.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>

#include <program/program_Program.h>

namespace stuff
{
namespace
{
juce::DrawableButton::ButtonStyle drawableStyleOf (int style)
{
    // 3 draws like 2 (the look-and-feel draws the image at its size);
    // 5 is the image on the button's background.
    switch (style)
    {
        case 0: return juce::DrawableButton::ImageFitted;
        case 1: return juce::DrawableButton::ImageRaw;
        case 5: return juce::DrawableButton::ImageOnButtonBackground;
        default: return juce::DrawableButton::ImageAboveTextLabel;
    }
}

core::Ref<Node> resolveNode (const Uri& uri)
{
    return uri.isResolvable() ? RepositoryRegistry::getNode (uri) : core::Ref<Node>();
}

/** The Uri a dragged thing names: its text, or what the pool holds under it. */
Uri draggedUri (const juce::var& description)
{
    const auto text = description.toString();
    if (text.isEmpty())
        return {};
    return uriOfValue (DragAndDropDataPool::instance().get (text));
}

void runAndDiscard (std::unique_ptr<lube::Command> command)
{
    if (command != nullptr)
        (void) command->execute();
}
}

//==============================================================================
NodeDockButton::NodeDockButton (NodeDock& d, Node* node, int styleValue)
    : LayoutItem (node != nullptr ? node->getDisplayName() : juce::String(), drawableStyleOf (styleValue)), dock (d)
{
    if (node != nullptr)
    {
        setButtonText (node->getDisplayName());
        setTooltip (node->getDisplayName());
        auto* normal = node->getIcon (0);
        auto* over = node->getIcon (1);
        if (normal != nullptr && normal->getDrawable() != nullptr)
            setImages (normal->getDrawable(), over != nullptr ? over->getDrawable() : nullptr);
    }
}

void NodeDockButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        dock.showMenu();
        return;
    }
    dock.buttonPressed (*this, e);
    LayoutItem::mouseDown (e);
}

void NodeDockButton::mouseDrag (const juce::MouseEvent& e)
{
    dock.buttonDragged (*this, e);
}

void NodeDockButton::mouseUp (const juce::MouseEvent& e)
{
    // The dock may delete this button: nothing after it when it took the press.
    if (! dock.buttonReleased (*this, e))
        LayoutItem::mouseUp (e);
}

void NodeDockButton::paintOverChildren (juce::Graphics& g)
{
    if (hasFlag (dropTargetFlag))
        if (auto* lf = findRepositoryLookAndFeel (*this))
            lf->fillNodeDockDropHighlight (g, getWidth(), getHeight());
}

//==============================================================================
NodeDock::NodeDock()
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), skarn::BrowsableComponent (static_cast<juce::Component&> (*this))
{
    setName ("NodeDock");
    for (const auto& [name, value] : { std::pair<const char*, int> { "ImageFitted", 0 }, { "ImageRaw", 1 }, { "ImageAboveTextLabel", 2 },
                                       { "ImageRawAboveTextLabel", 3 }, { "ImageOnButtonBackground", 5 } })
        buttonStyleInput.addItem (name, value);
    buttonStyleInput.setValue (2);
    rootPathOutput.setValue (Path (Path::absolute));
    addPort (&buttonStyleInput);
    layout.setDock (this);
}

NodeDock::~NodeDock()
{
    layout.setDock (nullptr);
    for (int i = entries.size(); --i >= 0;)
    {
        layout.removeItem (i);
        if (entries[i].node != nullptr)
            entries[i].node->removeListener (this);
    }
    buttons.clear();
    releasedButtons.clear();
    removePort (&buttonStyleInput);
}

void NodeDock::portsChanged()
{
    if (! hasChanged (&buttonStyleInput))
        return;
    for (auto& button : buttons)
    {
        button->setButtonStyle (drawableStyleOf (buttonStyleInput.getValue()));
        button->repaint();
    }
}

NodeDockButton* NodeDock::getButton (int index) const
{
    return index >= 0 && index < (int) buttons.size() ? buttons[(size_t) index].get() : nullptr;
}

NodeDockButton* NodeDock::makeButton (Node* node)
{
    auto* button = new NodeDockButton (*this, node, buttonStyleInput.getValue());
    const int size = layout.getButtonSize();
    button->setSize (size, size);
    return button;
}

void NodeDock::setButtonSize (int size, int minimumHeight)
{
    // The buttons first: the layout measures the column by them.
    for (auto& button : buttons)
        button->setSize (size, size);
    layout.setButtonSize (size, minimumHeight);
}

void NodeDock::setEntries (const NodeLinkList& links)
{
    clear();
    for (const auto& link : links)
        addEntry (link.uri, -1, link.flags);
    // The first shown entry opens (a hidden first entry would be current unseen).
    const int first = findNextShown (entries.size() - 1, true);
    if (first >= 0)
        activateEntry (first);
}

void NodeDock::clear()
{
    deselect();
    for (int i = entries.size(); --i >= 0;)
        removeEntry (i);
}

void NodeDock::replaceAuthority (const juce::String& scheme, const juce::String& authority)
{
    const RepositoryRoot root (scheme, authority);
    for (int i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        if (entry.uri.getScheme() != scheme)
            continue;
        entry.uri = Uri (root, entry.uri.getPath());
        if (auto& browser = entryBrowsers[(size_t) i]; browser != nullptr)
            browser->cd (Uri (root, Path (Path::home)));
    }
}

int NodeDock::getSelectedIndex() const
{
    for (int i = 0; i < (int) buttons.size(); ++i)
        if (buttons[(size_t) i]->hasFlag (LayoutItem::currentFlag))
            return i;
    return -1;
}

bool NodeDock::addEntry (const Uri& uri, int index, int entryFlags)
{
    auto node = resolveNode (uri);
    if (node == nullptr)
        return false;
    for (const auto& entry : entries)
        if (entry.uri == uri)
            return false;
    const int at = index < 0 || index > entries.size() ? entries.size() : index;
    entries.insert (at, NodeLink { node, uri, entryFlags });
    entryBrowsers.insert (entryBrowsers.begin() + at, core::Ref<Browser>());
    node->addListener (this);
    auto* button = makeButton (node.get());
    buttons.insert (buttons.begin() + at, std::unique_ptr<NodeDockButton> (button));
    addAndMakeVisible (*button);
    button->setFlag (LayoutItem::shownFlag, (entryFlags & shownEntry) != 0);
    layout.insertItem (button, at);
    repaint();
    return true;
}

void NodeDock::removeEntry (int index)
{
    if (index < 0 || index >= entries.size())
        return;
    if (getSelectedIndex() == index)
        deselect();
    if (auto& node = entries[index].node; node != nullptr)
        node->removeListener (this);
    entries.erase (index);
    entryBrowsers.erase (entryBrowsers.begin() + index);
    layout.removeItem (index);
    auto button = std::move (buttons[(size_t) index]);
    buttons.erase (buttons.begin() + index);
    removeChildComponent (button.get());
    // A button being released is deleted once its own call has returned;
    // those still waiting at quit, when the loop turns no more, go with the
    // dock.
    releasedButtons.push_back (std::move (button));
    if (releasedButtons.size() == 1)
        juce::MessageManager::callAsync ([dock = juce::Component::SafePointer<NodeDock> (this)]
        {
            if (dock != nullptr)
                dock->releasedButtons.clear();
        });
    repaint();
}

void NodeDock::setCurrentButton (int index)
{
    for (int i = 0; i < (int) buttons.size(); ++i)
    {
        auto& button = *buttons[(size_t) i];
        const bool now = i == index;
        if (button.hasFlag (LayoutItem::currentFlag) != now)
        {
            button.setFlag (LayoutItem::currentFlag, now);
            button.repaint();
        }
    }
}

void NodeDock::activateEntry (int index)
{
    if (index < 0 || index >= entries.size())
        return;
    auto node = resolveNode (entries[index].uri);
    if (node == nullptr)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, {},
                                                TRANS ("This node does not exist anymore, it will be removed from the dock."),
                                                TRANS ("OK"));
        const bool wasCurrent = getSelectedIndex() == index;
        removeEntry (index);
        // Removed first: the search cannot come back to the entry that went
        // (a missing node found again would warn without end).
        if (wasCurrent && entries.size() > 0)
            selectNext ((index - 1 + entries.size()) % entries.size(), true);
        return;
    }
    auto& browser = entryBrowsers[(size_t) index];
    if (browser == nullptr || browser->getRepository() == nullptr)
    {
        browser = new Browser();
        browser->cd (entries[index].uri);
        // An entry naming a repository's root opens at its default node (the
        // collection's music, the explorer's music folder).
        if (entries[index].uri.getPath().getNumComponents() == 0 && browser->getDefaultNode() != nullptr)
            browser->cdPath (Path (Path::home), false);
    }
    auto& button = *buttons[(size_t) index];
    if (! button.hasFlag (LayoutItem::draggedInsideFlag | LayoutItem::draggedOutsideFlag))
    {
        rootPathOutput.setValue (entries[index].uri.getPath());
        browserOutput.setReference (browser);
        setCurrentButton (index);
    }
    button.setFlag (LayoutItem::draggedInsideFlag | LayoutItem::draggedOutsideFlag, false);
}

void NodeDock::deselect()
{
    setCurrentButton (-1);
    browserOutput.setReference (nullptr);
    rootPathOutput.setValue (Path (Path::absolute));
}

int NodeDock::findNextShown (int index, bool forwards) const
{
    const int n = entries.size();
    if (n == 0)
        return -1;
    int at = index;
    for (int step = 0; step < n; ++step)
    {
        at = forwards ? ((at + 1) % n + n) % n : ((at - 1) % n + n) % n;
        if (buttons[(size_t) at]->hasFlag (LayoutItem::shownFlag))
            return at;
    }
    return -1;
}

bool NodeDock::selectNext (int index, bool forwards)
{
    const int next = findNextShown (index, forwards);
    if (next >= 0)
    {
        activateEntry (next);
        return true;
    }
    deselect();
    return false;
}

juce::String NodeDock::getEntryTitle (int index) const
{
    if (index < 0 || index >= entries.size())
        return {};
    const auto& uri = entries[index].uri;
    const auto& path = uri.getPath();
    if (path.getKind() == Path::relative)
        return juce::URL::removeEscapeChars (path.toString());
    auto node = resolveNode (uri);
    if (node == nullptr)
        node = entries[index].node;
    if (node == nullptr)
        return juce::URL::removeEscapeChars (path.toString());
    auto title = node->getDisplayName();
    if (path.getKind() == Path::home)
        return title;
    for (auto parent = node->getParent(); parent != nullptr; parent = parent->getParent())
        title = parent->getDisplayName() + (parent->getParent() != nullptr ? "/" : " - ") + title;
    return title;
}

void NodeDock::fillMenu (juce::PopupMenu& menu) const
{
    bool others = false;
    for (int i = 0; i < entries.size(); ++i)
        if ((entries[i].flags & fixedEntry) != 0)
            menu.addItem (i + 1, getEntryTitle (i), true, buttons[(size_t) i]->hasFlag (LayoutItem::shownFlag));
        else
            others = true;
    if (! others)
        return;
    menu.addSeparator();
    for (int i = 0; i < entries.size(); ++i)
    {
        if ((entries[i].flags & fixedEntry) != 0)
            continue;
        juce::PopupMenu::Item item (getEntryTitle (i));
        item.itemID = i + 1;
        auto node = resolveNode (entries[i].uri);
        auto* icon = node != nullptr ? node->getIcon (0) : nullptr;
        if (icon != nullptr && icon->getDrawable() != nullptr)
        {
            // Placed centred in 64 x 64, enlarged but never reduced.
            juce::Image picture (juce::Image::ARGB, 64, 64, true);
            juce::Graphics g (picture);
            auto* drawable = icon->getDrawable();
            const auto bounds = drawable->getDrawableBounds();
            const float scale = bounds.isEmpty() ? 1.0f : juce::jmax (1.0f, juce::jmin (64.0f / bounds.getWidth(), 64.0f / bounds.getHeight()));
            const auto placed = juce::Rectangle<float> (bounds.getWidth() * scale, bounds.getHeight() * scale).withCentre ({ 32.0f, 32.0f });
            drawable->drawWithin (g, placed, juce::RectanglePlacement::centred, 1.0f);
            auto image = std::make_unique<juce::DrawableImage>();
            image->setImage (picture);
            item.image = std::move (image);
        }
        menu.addItem (std::move (item));
    }
}

void NodeDock::showMenu()
{
    juce::PopupMenu menu;
    fillMenu (menu);
    menu.showMenuAsync (juce::PopupMenu::Options(), [safe = juce::Component::SafePointer<NodeDock> (this)] (int chosen) {
        if (safe != nullptr && chosen > 0)
            safe->menuItemChosen (chosen);
    });
}

void NodeDock::menuItemChosen (int itemId)
{
    const int index = itemId - 1;
    if (index < 0 || index >= entries.size())
        return;
    const bool wasCurrent = getSelectedIndex() == index;
    if ((entries[index].flags & fixedEntry) != 0)
    {
        entries[index].flags ^= shownEntry;
        layout.toggleItemShown (index);
        if (wasCurrent && ! buttons[(size_t) index]->hasFlag (LayoutItem::shownFlag))
            selectNext (index, true);
        return;
    }
    if (wasCurrent)
        selectNext (index, true);
    removeEntry (index);
}

void NodeDock::buttonPressed (NodeDockButton&, const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        dragState = 0;
}

void NodeDock::buttonDragged (NodeDockButton& button, const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || dragState == 2 || button.layoutIndex < 0)
        return;
    const auto at = e.getScreenPosition();
    if (dragState == 0)
    {
        dragStartX = e.getMouseDownScreenX();
        dragStartY = e.getMouseDownScreenY();
        dragState = 1;
    }
    if (! button.hasFlag (LayoutItem::draggedOutsideFlag) && std::abs (at.x - dragStartX) <= dragThreshold
        && std::abs (at.y - dragStartY) <= dragThreshold)
        return;
    dragState = 2;
    const int index = button.layoutIndex;
    const auto description = Uri (entries[index].uri.getRoot(), entries[index].uri.getPath()).toString();
    if (description.isEmpty())
        return;
    // Outside a drag-and-drop container nothing is dragged: the button stays.
    auto* dragContainer = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (dragContainer == nullptr)
        return;
    layout.startDrag (&button);
    dragContainer->startDragging (description, &button, juce::ScaledImage(), true);
}

bool NodeDock::buttonReleased (NodeDockButton& button, const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return true; // taken and ignored
    const int index = button.layoutIndex;
    if (index < 0)
        return false;
    button.setState (juce::Button::buttonNormal);
    const int state = dragState;
    dragState = 0;
    if (! button.hasFlag (LayoutItem::draggedOutsideFlag))
    {
        if (state == 2)
            return true; // a drag inside the dock: the drop places it
        activateEntry (index);
        return true;
    }
    // Dragged out of the dock: a fixed entry hides, another goes.
    if (getSelectedIndex() == index)
        selectNext (index, true);
    if ((entries[index].flags & fixedEntry) != 0)
    {
        entries[index].flags &= ~shownEntry;
        layout.setItemShown (index, false);
        button.setFlag (LayoutItem::draggedInsideFlag | LayoutItem::draggedOutsideFlag, false);
    }
    else
        removeEntry (index);
    return true;
}

int NodeDock::getAllowedDropKinds (const juce::var& description, juce::Component* source) const
{
    int kinds = NodeDockLayoutManager::noTarget;
    if (auto* button = dynamic_cast<NodeDockButton*> (source); button != nullptr && button->getParentComponent() == this)
        return kinds | NodeDockLayoutManager::insertionKinds;
    const auto uri = draggedUri (description);
    if (uri.isNull())
        return kinds;
    kinds |= NodeDockLayoutManager::dropOnto;
    // A node (no query) may join the dock; rows (a query) only go onto a button.
    if (! uri.hasValidQuery())
        kinds |= NodeDockLayoutManager::insertionKinds;
    return kinds;
}

bool NodeDock::isInterestedInDragSource (const SourceDetails& details)
{
    if (auto* button = dynamic_cast<NodeDockButton*> (details.sourceComponent.get()); button != nullptr && button->getParentComponent() == this)
        return true;
    return ! draggedUri (details.description).isNull();
}

void NodeDock::itemDragEnter (const SourceDetails& details)
{
    if (auto* button = dynamic_cast<NodeDockButton*> (details.sourceComponent.get()); button != nullptr && button->getParentComponent() == this)
    {
        button->setFlag (LayoutItem::draggedInsideFlag, true);
        button->setFlag (LayoutItem::draggedOutsideFlag, false);
    }
    itemDragMove (details);
}

void NodeDock::itemDragMove (const SourceDetails& details)
{
    layout.dragMove (details.localPosition.y, getAllowedDropKinds (details.description, details.sourceComponent.get()));
    repaint();
}

void NodeDock::itemDragExit (const SourceDetails& details)
{
    if (auto* button = dynamic_cast<NodeDockButton*> (details.sourceComponent.get()); button != nullptr && button->getParentComponent() == this)
    {
        button->setFlag (LayoutItem::draggedOutsideFlag, true);
        button->setFlag (LayoutItem::draggedInsideFlag, false);
    }
    layout.endDrop (true);
    repaint();
}

void NodeDock::itemDropped (const SourceDetails& details)
{
    const int kind = layout.getDropKind();
    const auto state = layout.getDropState();
    auto* source = dynamic_cast<NodeDockButton*> (details.sourceComponent.get());
    if (source != nullptr && source->getParentComponent() == this)
    {
        const int from = source->layoutIndex;
        const int to = (kind & NodeDockLayoutManager::insertionKinds) != 0 && from >= 0 ? layout.finishMove (from) : -1;
        if (to >= 0 && to != from)
        {
            entries.move (from, to);
            auto browser = entryBrowsers[(size_t) from];
            entryBrowsers.erase (entryBrowsers.begin() + from);
            entryBrowsers.insert (entryBrowsers.begin() + to, browser);
            auto moved = std::move (buttons[(size_t) from]);
            buttons.erase (buttons.begin() + from);
            buttons.insert (buttons.begin() + to, std::move (moved));
        }
        else if (from >= 0)
            layout.setItemShown (from, true);
        source->setFlag (LayoutItem::draggedInsideFlag | LayoutItem::draggedOutsideFlag, false);
    }
    else if ((kind & NodeDockLayoutManager::dropOnto) != 0)
    {
        if (state.target >= 0 && state.target < entries.size())
            if (auto node = resolveNode (entries[state.target].uri))
                if (auto provider = NodeCommandProvider::getInstance())
                    runAndDiscard (provider->getDropCommand (node.get(), details.description.toString(), 16, -1));
    }
    else if ((kind & NodeDockLayoutManager::insertionKinds) != 0)
    {
        const auto uri = draggedUri (details.description);
        if (! uri.isNull() && ! uri.hasValidQuery())
            addEntry (uri, layout.getInsertionIndex(), shownEntry);
    }
    layout.endDrop (true);
    repaint();
}

void NodeDock::filesDropped (const juce::StringArray& files, int, int y)
{
    const int index = layout.getIndexAt (y);
    if (index < 0 || index >= entries.size())
        return;
    if (auto provider = NodeCommandProvider::getInstance())
        runAndDiscard (provider->getFilesDropCommand (entries[index].uri, files));
}

void NodeDock::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showMenu();
}

void NodeDock::paint (juce::Graphics& g)
{
    if (layout.getNumShownItems() == 0)
        if (auto* lf = findRepositoryLookAndFeel (*this))
            lf->drawEmptyNodeDockHint (g, getWidth(), getHeight());
}

void NodeDock::paintOverChildren (juce::Graphics& g)
{
    const auto& state = layout.getDropState();
    if ((state.flags & (NodeDockLayoutManager::insertionBeforeTarget | NodeDockLayoutManager::insertionAfterTarget
                        | NodeDockLayoutManager::insertionAtEnd))
        == 0)
        return;
    if (auto* lf = findRepositoryLookAndFeel (*this))
        lf->fillNodeDockHighlight (g, { 0, state.indicatorPosition - 1, juce::jmax (state.indicatorLength, getWidth()), 2 });
}

void NodeDock::nodeDeleted (Node* node)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].node.get() == node)
        {
            node->removeListener (this);
            entries[i].node = nullptr;
        }
}

void NodeDock::nameChanged (Node* node, const juce::String&)
{
    // The entry follows its node: its Uri names the node's new path.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].node.get() == node)
        {
            const auto uri = node->getUri();
            if (uri.isResolvable())
                entries[i].uri = Uri (uri.getRoot(), uri.getPath());
            auto& button = *buttons[(size_t) i];
            button.setName (node->getDisplayName());
            button.setButtonText (node->getDisplayName());
            button.setTooltip (node->getDisplayName());
            button.repaint();
        }
}

void NodeDock::browse (int delta)
{
    if (view != nullptr)
        view->browse (delta);
}

void NodeDock::getLines (std::vector<skarn::BrowseLine>& lines, int& index, int parentOnly)
{
    const int wanted = (int) lines.size();
    const int current = getSelectedIndex();
    lines.clear();
    auto lineOf = [this] (int entry) {
        auto node = resolveNode (entries[entry].uri);
        return skarn::BrowseLine { buttons[(size_t) entry]->getButtonText(), node != nullptr ? (int) node->getTypeFlags() : 0, 0 };
    };
    if (parentOnly != 0)
    {
        // Tests and tools run without a program object.
        const auto name = program::Program::getInstance() != nullptr ? program::getProgramName() : juce::String();
        lines.push_back ({ name, programLineFlags, 0 });
        if (current >= 0 && resolveNode (entries[current].uri) != nullptr)
        {
            lines.push_back (lineOf (current));
            index = 1;
        }
        return;
    }
    const int first = findNextShown (entries.size() - 1, true), last = findNextShown (0, false);
    if (wanted <= 0 || first < 0)
    {
        index = -1;
        return;
    }
    int start = juce::jmax (0, current - index);
    if (last - start + 1 < wanted)
        start = juce::jmax (0, last - wanted + 1);
    if (! buttons[(size_t) start]->hasFlag (LayoutItem::shownFlag))
        start = findNextShown (start, true);
    index = -1;
    for (int at = start; (int) lines.size() < wanted;)
    {
        if (at == current)
            index = (int) lines.size();
        lines.push_back (lineOf (at));
        const int next = findNextShown (at, true);
        if (next <= at)
            break;
        at = next;
    }
}

void NodeDock::getItems (juce::StringArray& lines, int& index, int parentOnly)
{
    std::vector<skarn::BrowseLine> full ((size_t) lines.size());
    getLines (full, index, parentOnly);
    lines.clear();
    for (const auto& line : full)
        lines.add (line.text);
}

juce::Image NodeDock::getBrowsingPicture()
{
    const int current = getSelectedIndex();
    auto node = current >= 0 ? resolveNode (entries[current].uri) : core::Ref<Node>();
    auto* icon = node != nullptr ? node->getIcon (0) : nullptr;
    if (icon == nullptr || icon->getDrawable() == nullptr)
        return {};
    juce::Image picture (juce::Image::ARGB, pictureSize, pictureSize, true);
    juce::Graphics g (picture);
    icon->getDrawable()->drawWithin (g, picture.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return picture;
}

void NodeDock::languageChanged (babylon::Localisation&)
{
    if (getNumChildComponents() == 0)
        return;
    const int current = getSelectedIndex();
    // A drag under way loses its button: the next press starts afresh.
    dragState = 0;
    for (int i = entries.size(); --i >= 0;)
    {
        layout.removeItem (i);
        auto old = std::move (buttons[(size_t) i]);
        removeChildComponent (old.get());
        // The old button may be the one the mouse still holds.
        juce::MessageManager::callAsync ([gone = old.release()] { delete gone; });
        auto node = resolveNode (entries[i].uri);
        auto* button = makeButton (node != nullptr ? node.get() : entries[i].node.get());
        buttons[(size_t) i].reset (button);
        addAndMakeVisible (*button);
        button->setFlag (LayoutItem::shownFlag, (entries[i].flags & shownEntry) != 0);
        layout.insertItem (button, i);
    }
    setCurrentButton (current);
    repaint();
}

void NodeDock::focusGained (FocusChangeType)
{
    skarn::Browsable* element = view != nullptr ? static_cast<skarn::Browsable*> (view) : this;
    if (auto* owner = element->getContainer())
        owner->activate (element, false);
}

void NodeDock::focusOfChildComponentChanged (FocusChangeType cause)
{
    if (hasKeyboardFocus (true))
        focusGained (cause);
}

//==============================================================================
/** The view port's content: the dock, which it follows in size. */
class NodeDockHolder : public juce::Component, private juce::ComponentListener
{
public:
    explicit NodeDockHolder (NodeDock& d) : dock (d)
    {
        addAndMakeVisible (dock);
        dock.setTopLeftPosition (0, 0);
        dock.addComponentListener (this);
        setSize (dock.getWidth(), dock.getHeight());
    }
    ~NodeDockHolder() override
    {
        dock.removeComponentListener (this);
        removeChildComponent (&dock);
    }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            setSize (dock.getWidth(), dock.getHeight());
    }
    NodeDock& dock;
};

NodeDockViewController::NodeDockViewController (NodeDock& d)
    : skarn::ScrollButtonViewController (*ownedViewPort), dock (d)
{
    ownedViewPort->setContentComponent (std::make_unique<NodeDockHolder> (dock));
}

NodeDockViewController::~NodeDockViewController()
{
    stopTimer();
}

void NodeDockViewController::ensureRunning()
{
    if (! isTimerRunning())
        startTimer (interval);
}

void NodeDockViewController::scrollBy (int, int delta)
{
    if (! (delta > 0 && atEnd))
        first = juce::jlimit (0, juce::jmax (0, dock.getLayoutManager().getNumShownItems() - 1), first + delta);
    ensureRunning();
}

void NodeDockViewController::setBounds (int x, int y, int width, int height)
{
    ViewPortController::setBounds (x, y, width, height);
    ensureRunning();
}

int NodeDockViewController::getScrollTarget (int index) const
{
    auto& layout = dock.getLayoutManager();
    // The index counts shown entries: the n-th shown button's position.
    for (int i = 0, n = 0; i < layout.getNumItems(); ++i)
        if (layout.getItem (i)->hasFlag (LayoutItem::shownFlag) && n++ == index)
            return layout.getItemY (i);
    return 0;
}

void NodeDockViewController::setContinuousDirection (int direction)
{
    continuous = direction;
    if (direction == none)
        elapsed = holdDelay;
    else
        ensureRunning();
}

void NodeDockViewController::tick()
{
    running = true;
    auto& layout = dock.getLayoutManager();
    const int shown = layout.getNumShownItems();
    if (continuous != none)
    {
        elapsed += interval;
        if (elapsed > holdDelay)
        {
            if (continuous == towardsFirst)
                first = juce::jmax (0, first - 1);
            else if (! atEnd)
                first = juce::jmin (juce::jmax (0, shown - 1), first + 1);
            elapsed = 0;
        }
    }
    auto& port = getViewPort();
    const int visible = port.getVisibleSize().y;
    const int range = juce::jmax (0, getContentSize().y - visible);
    const auto& state = layout.getDropState();
    const bool endAligned = (state.flags & NodeDockLayoutManager::insertionAfterTarget) != 0
                            && state.indicatorPosition + state.gapHeight >= range;
    int target = port.getViewPosition().y;
    bool moving = false;
    if (endAligned || layout.getDropKind() == NodeDockLayoutManager::noTarget
        || (state.flags & NodeDockLayoutManager::insertionAtEnd) != 0)
    {
        target = juce::jlimit (0, range, endAligned ? state.indicatorPosition + state.gapHeight - visible : getScrollTarget (first));
        const int now = port.getViewPosition().y;
        if (now != target)
        {
            const int step = juce::jlimit (-glide, glide, target - now);
            port.setViewPosition (port.getViewPosition().x, now + step);
            moving = true;
        }
    }
    if (! moving && continuous == none)
    {
        running = false;
        stopTimer();
    }
    // At the end when the far edge of the view shows the last entry whole.
    atEnd = target + visible >= getContentSize().y;
    if (auto* view = dynamic_cast<skarn::ScrollButtonView*> (port.getParentComponent()))
        view->updateButtons();
}

//==============================================================================
class NodeDockView::ScrollArrow : public skarn::ScrollButton, public juce::DragAndDropTarget
{
public:
    ScrollArrow (const juce::String& name, int directionCode, NodeDockView& v)
        : skarn::ScrollButton (name, directionCode, v.getController()), view (v)
    {
    }

    void paintButton (juce::Graphics& g, bool mouseOver, bool down) override
    {
        if (auto* lf = findRepositoryLookAndFeel (*this))
            lf->drawNodeDockScrollButton (g, getWidth(), getHeight(), getDirection(), mouseOver, down, isScrollingPossible());
        else
            skarn::ScrollButton::paintButton (g, mouseOver, down);
    }

    /** A node or rows dragged over it; plain text is not. */
    bool isInterestedInDragSource (const SourceDetails& details) override
    {
        return Uri (details.description.toString()).isResolvable() || ! draggedUri (details.description).isNull();
    }
    void itemDragEnter (const SourceDetails&) override
    {
        if (getDirection() == verticalPrevious)
            view.getDockController().setContinuousDirection (NodeDockViewController::towardsFirst);
        else if (getDirection() == verticalNext)
            view.getDockController().setContinuousDirection (NodeDockViewController::towardsLast);
    }
    void itemDragExit (const SourceDetails&) override { view.getDockController().setContinuousDirection (NodeDockViewController::none); }
    void itemDropped (const SourceDetails&) override { view.getDockController().setContinuousDirection (NodeDockViewController::none); }

private:
    NodeDockView& view;
};

NodeDockView::NodeDockView (NodeDock& d)
    : skarn::ScrollButtonView ("nodeDockView", std::make_unique<NodeDockViewController> (d)), dock (d)
{
    dock.setView (this);
    initialise();
    setShowHorizontalButtons (false);
    setWantsKeyboardFocus (true);
}

NodeDockView::~NodeDockView()
{
    dock.setView (nullptr);
}

NodeDockViewController& NodeDockView::getDockController() const noexcept
{
    return static_cast<NodeDockViewController&> (getController());
}

std::unique_ptr<skarn::ScrollButton> NodeDockView::makeButton (const juce::String& name, int directionCode)
{
    return std::make_unique<ScrollArrow> (name, directionCode, *this);
}

void NodeDockView::createButtons()
{
    skarn::ScrollButtonView::createButtons();
    for (auto direction : { skarn::ScrollButton::horizontalPrevious, skarn::ScrollButton::horizontalNext })
        getButton (direction)->setSize (12, getHeight());
    for (auto direction : { skarn::ScrollButton::verticalPrevious, skarn::ScrollButton::verticalNext })
        getButton (direction)->setSize (getWidth(), 12);
}

void NodeDockView::scrollButtonStateChanged (skarn::ScrollButton& button)
{
    if (! button.isVisible())
        return;
    auto& dockController = getDockController();
    if (button.isDown())
        dockController.setContinuousDirection (button.getDirection() == skarn::ScrollButton::verticalPrevious ? NodeDockViewController::towardsFirst
                                                                                                          : NodeDockViewController::towardsLast);
    else if (dockController.getContinuousDirection() != NodeDockViewController::none)
        dockController.setContinuousDirection (NodeDockViewController::none);
    layout();
}

void NodeDockView::paint (juce::Graphics& g)
{
    if (auto* lf = findRepositoryLookAndFeel (*this))
        lf->drawNodeDockBackground (g, getWidth(), getHeight(), false, false);
    else
        g.fillAll (juce::Colour (0xFF2C2C2B));
}

void NodeDockView::resized()
{
    for (auto direction : { skarn::ScrollButton::verticalPrevious, skarn::ScrollButton::verticalNext })
        if (auto* b = getButton (direction))
            b->setSize (getWidth(), 12);
    for (auto direction : { skarn::ScrollButton::horizontalPrevious, skarn::ScrollButton::horizontalNext })
        if (auto* b = getButton (direction))
            b->setSize (12, getHeight());
    skarn::ScrollButtonView::resized();
    const auto visible = getController().getVisibleSize();
    const int size = buttonSize > 0 ? buttonSize : visible.x;
    if (size > 0)
        dock.setButtonSize (size, visible.y);
}

void NodeDockView::setButtonSize (int pixels)
{
    buttonSize = juce::jmax (0, pixels);
    resized();
}

void NodeDockView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        dock.showMenu();
}

void NodeDockView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    getDockController().scrollBy (0, wheel.deltaY > 0.0f ? -1 : 1);
}

bool NodeDockView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::pageUpKey)
        selectPrevious (true);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::pageDownKey)
        selectNext (true);
    else if (code == juce::KeyPress::homeKey)
        selectFirst();
    else if (code == juce::KeyPress::endKey)
        selectLast();
    else
        return false;
    return true;
}

int NodeDockView::shownPosition (int index) const
{
    int position = 0;
    for (int i = 0; i < index; ++i)
        if (auto* b = dock.getButton (i); b != nullptr && b->hasFlag (LayoutItem::shownFlag))
            ++position;
    return position;
}

void NodeDockView::selectAndShow (int index)
{
    dock.activateEntry (index);
    const int position = shownPosition (index);
    auto& dockController = getDockController();
    dockController.scrollBy (0, position - dockController.getFirstEntry());
}

void NodeDockView::selectPrevious (bool wrap)
{
    const int selected = dock.getSelectedIndex();
    if (selected < 0)
        return;
    const int index = dock.findNextShown (selected, false);
    if (index < 0 || (! wrap && index > selected))
        return;
    selectAndShow (index);
}

void NodeDockView::selectNext (bool wrap)
{
    const int selected = dock.getSelectedIndex();
    if (selected < 0)
        return;
    const int index = dock.findNextShown (selected, true);
    if (index < 0 || (! wrap && index < selected))
        return;
    selectAndShow (index);
}

void NodeDockView::selectFirst()
{
    const int index = dock.findNextShown (dock.getNumEntries() - 1, true);
    if (index >= 0)
        selectAndShow (index);
}

void NodeDockView::selectLast()
{
    const int index = dock.findNextShown (0, false);
    if (index >= 0)
        selectAndShow (index);
}

void NodeDockView::browse (int steps)
{
    if (steps == 0 || juce::Component::getCurrentlyModalComponent() != nullptr
        || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    int remaining = std::abs (steps);
    if (dock.getSelectedIndex() < 0)
    {
        if (steps > 0)
            selectFirst();
        else
            selectLast();
        --remaining;
        if (dock.getSelectedIndex() < 0)
            return; // every entry hidden
    }
    for (; remaining > 0; --remaining)
        if (steps > 0)
            selectNext (true);
        else
            selectPrevious (true);
}

void NodeDockView::activeStateChanged (bool active)
{
    // The dock flashes and takes the focus, as if it were the element itself.
    dock.setFlashOnActivation (getFlashOnActivation());
    dock.setActive (active);
}

void NodeDockView::browseTo (int index)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    const int last = dock.findNextShown (0, false);
    if (index < 0 || index > last)
        return;
    dock.activateEntry (index);
    const int position = shownPosition (index);
    auto& dockController = getDockController();
    const int size = juce::jmax (1, dock.getLayoutManager().getButtonSize());
    const int inView = juce::jmax (1, dockController.getVisibleSize().y / size);
    if (position < dockController.getFirstEntry())
        dockController.scrollBy (0, position - dockController.getFirstEntry());
    else if (position >= dockController.getFirstEntry() + inView)
        dockController.scrollBy (0, position - (dockController.getFirstEntry() + inView - 1));
}
}
