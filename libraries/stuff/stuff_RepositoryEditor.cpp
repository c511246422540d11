#include <stuff/stuff_RepositoryEditor.h>

#include <stuff/stuff_Repository.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <settings/settings_SettingsManager.h>

namespace stuff
{
void DefaultRepositoryNodeContentEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF2C2C2B));
    g.setColour (findColour (juce::TreeView::backgroundColourId, true));
    g.fillRect (0, 25, getWidth(), getHeight() - 25);
}

//==============================================================================
NodeEditorFactory::~NodeEditorFactory() = default;

RepositoryNodeContentEditor* NodeEditorFactory::findContentEditor (Node* node)
{
    for (auto& editor : contentEditors)
        if (editor->setNode (node))
        {
            if (node != nullptr)
                editor->nodeUriInput.setValue (node->getUri());
            return editor.get();
        }
    return nullptr;
}

RepositoryNodeHeaderComponent* NodeEditorFactory::findHeader (AtomicRepositoryEditor& editor, Node* node)
{
    for (auto& header : headers)
        if (header->setNode (editor, node))
            return header.get();
    return nullptr;
}

RepositoryNodeTreeViewHeaderComponent* NodeEditorFactory::findTreeViewHeader (AtomicRepositoryEditor& editor, const core::Ref<Browser>& browser)
{
    for (auto& header : treeViewHeaders)
        if (header->setBrowser (editor, browser))
            return header.get();
    return nullptr;
}

//==============================================================================
void ComponentWrapper::setChild (juce::Component* newChild)
{
    if (child == newChild)
        return;
    if (child != nullptr)
        removeChildComponent (child);
    child = newChild;
    if (child != nullptr)
    {
        addAndMakeVisible (child);
        child->setBounds (getLocalBounds());
    }
}

void ComponentWrapper::resized()
{
    if (child != nullptr)
        child->setBounds (getLocalBounds());
}

//==============================================================================
AtomicRepositoryEditor::AtomicRepositoryEditor (NodeEditorFactory& f, settings::SettingsManager* settings)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), factory (f), settingsManager (settings)
{
    addPort (&browserInput);
    addPort (&rootPathInput);
    rootPathInput.setValue (Path (Path::absolute));
    addPort (&currentNodeInput);
    currentNodeInput.connect (&currentNodeProvider.currentNodePort, false);

    addAndMakeVisible (headerWrapper);
    addChildComponent (treeWrapper);
    addChildComponent (resizerBar);
    addAndMakeVisible (contentWrapper);
    addAndMakeVisible (footerWrapper);

    layout.setItemLayout (0, 180, -1.0, -0.3);
    layout.setItemLayout (1, 4, 4, 4);
    layout.setItemLayout (2, 200, -1.0, -0.7);
}

AtomicRepositoryEditor::~AtomicRepositoryEditor()
{
    detachComponents();
    removePort (&browserInput);
    removePort (&rootPathInput);
    removePort (&currentNodeInput);
    currentNodeInput.disconnect();
    rowsInput.disconnect();
    nodeUriInput.disconnect();
    selectionUriInput.disconnect();
}

bool AtomicRepositoryEditor::setModel (const core::Ref<Browser>& browser)
{
    browserInput.setReference (browser);
    return true;
}

void AtomicRepositoryEditor::detachComponents()
{
    if (contentEditor != nullptr)
        contentEditor->detachNode();
    if (header != nullptr)
        header->detachNode();
    if (treeViewHeader != nullptr)
        treeViewHeader->detachBrowser();
    contentWrapper.setChild (nullptr);
    headerWrapper.setChild (nullptr);
    treeWrapper.setHeader (nullptr);
    contentEditor = nullptr;
    header = nullptr;
    treeViewHeader = nullptr;
}

void AtomicRepositoryEditor::portsChanged()
{
    const bool browserChanged = hasChanged (&browserInput) || hasChanged (&rootPathInput);
    if (hasChanged (&currentNodeInput) && ! browserChanged)
        showNode (currentNodeInput.getPointer());
    if (! browserChanged)
        return;

    auto browser = browserInput.getReference();
    if (browser == nullptr)
    {
        tree.browserInput.setReference (nullptr);
        tree.rootPathInput.setValue (Path (Path::absolute));
        treeWrapper.setVisible (false);
        resizerBar.setVisible (false);
        currentNodeProvider.setBrowser (nullptr);
        showNode (nullptr);
        return;
    }
    auto scheme = RepositorySchemeRegistry::getInstance() != nullptr
                      ? RepositorySchemeRegistry::getInstance()->find (browser->getRepositoryKey().getScheme())
                      : core::Ref<RepositoryScheme>();
    const auto rootPath = rootPathInput.getValue();
    auto root = browser->resolve (rootPath, false);
    const bool showTree = root != nullptr && root->isFolder() && scheme != nullptr && scheme->showsNodeTree();
    const bool isRepositoryRoot = root != nullptr && root.get() == browser->getRootNode().get();
    tree.setRootItemVisible (isRepositoryRoot ? (scheme != nullptr && scheme->showsRootInTree()) : true);
    treeWrapper.setVisible (showTree);
    resizerBar.setVisible (showTree);
    currentNodeProvider.setBrowser (browser.get());
    if (showTree)
    {
        tree.rootPathInput.setValue (rootPath);
        tree.browserInput.setReference (browser);
    }
    showNode (browser->getCurrentNode().get());
}

void AtomicRepositoryEditor::showNode (Node* node)
{
    detachComponents();
    currentNodeChanged (node);

    contentEditor = factory.findContentEditor (node);
    contentWrapper.setChild (contentEditor);
    if (contentEditor != nullptr)
    {
        rowsInput.connect (&contentEditor->rowsInput, true);
        nodeUriInput.connect (&contentEditor->nodeUriInput, true);
        selectionUriInput.connect (&contentEditor->selectionUriInput, true);
    }
    else
    {
        selectionUriInput.disconnect();
        selectionUriInput.setValue (Uri());
    }
    header = factory.findHeader (*this, node);
    if (header != nullptr)
        header->setEditor (this);
    headerWrapper.setChild (header);

    treeViewHeader = factory.findTreeViewHeader (*this, browserInput.getReference());
    treeWrapper.setHeader (treeViewHeader);
    resized();
}

void AtomicRepositoryEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int hh = header != nullptr ? header->getPreferredHeight() : 0;
    headerWrapper.setBounds (2, 0, w - 2, hh);
    footerWrapper.setBounds (2, h, w - 2, 0);
    const int m = h - hh;
    if (treeWrapper.isVisible())
    {
        juce::Component* items[] = { &treeWrapper, &resizerBar, &contentWrapper };
        layout.layOutComponents (items, 3, 2, hh, w - 2, m, false, true);
        if (firstLayout)
        {
            if (settingsManager != nullptr)
                if (settingsManager->findSetting (treeViewSizeSetting) != nullptr)
                    layout.setItemPosition (1, settingsManager->getValue (treeViewSizeSetting).getInt());
            layout.layOutComponents (items, 3, 2, hh, w - 2, m, false, true);
            firstLayout = false;
        }
        else if (settingsManager != nullptr && settingsManager->findSetting (treeViewSizeSetting) != nullptr)
            settingsManager->setValue (treeViewSizeSetting, settings::PropertyValue ((int32_t) layout.getItemCurrentPosition (1)));
        sendChangeMessage();
    }
    else
        contentWrapper.setBounds (2, hh, w - 2, m);
}

void AtomicRepositoryEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF2C2C2B));
    g.fillRect (0, 0, 2, getHeight());
    g.setColour (juce::Colour (0xFF4A4A48));
    g.drawVerticalLine (1, (float) contentWrapper.getY() - 1.0f, (float) getHeight());
}
} // namespace stuff
