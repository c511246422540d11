#include <stuff/stuff_TitleBars.h>
#include <stuff/stuff_Repository.h>

#include <mutex>

namespace stuff
{
namespace
{
std::mutex skinManagerLock;
SkinManager* skinManager = nullptr;
bool skinManagerDeleted = false;

std::unique_ptr<juce::Button> textButton (const juce::String& name, const juce::String& text)
{
    auto button = std::make_unique<juce::TextButton> (name);
    button->setButtonText (text);
    button->setTooltip ({});
    return button;
}
}

SkinManager* SkinManager::getInstance()
{
    std::lock_guard<std::mutex> lock (skinManagerLock);
    if (skinManager == nullptr && ! skinManagerDeleted)
        skinManager = new SkinManager();
    return skinManager;
}

SkinManager::~SkinManager()
{
    std::lock_guard<std::mutex> lock (skinManagerLock);
    skinManager = nullptr;
    skinManagerDeleted = true;
}

void SkinManager::setButtonFactory (int slot, ButtonFactory factory)
{
    if (slot >= 0 && slot < numSlots && slot != paneCloseSlot)
        factories[(size_t) slot] = factory;
}

juce::Button* SkinManager::fromSlot (int slot) const
{
    auto factory = factories[(size_t) slot];
    return factory != nullptr ? factory() : nullptr;
}

std::unique_ptr<juce::Button> SkinManager::createNavigationButton()
{
    if (auto* button = fromSlot (navigationSlot))
        return std::unique_ptr<juce::Button> (button);
    auto button = textButton ("DefaultNavigationButton", "F");
    button->setClickingTogglesState (true);
    return button;
}

std::unique_ptr<juce::Button> SkinManager::createRefreshButton()
{
    if (auto* button = fromSlot (refreshSlot))
        return std::unique_ptr<juce::Button> (button);
    return textButton ("DefaultRefreshButton", "R");
}

std::unique_ptr<juce::Button> SkinManager::createSpotlightButton()
{
    if (auto* button = fromSlot (spotlightSlot))
        return std::unique_ptr<juce::Button> (button);
    return textButton ("SpotlightButton", "S");
}

std::unique_ptr<juce::Button> SkinManager::createPaneCloseButton (const RepositoryRoot& repositoryKey)
{
    if (paneCloseFactory != nullptr)
        if (auto* button = paneCloseFactory (repositoryKey))
            return std::unique_ptr<juce::Button> (button);
    return textButton ("PaneCloseButton", "C");
}

//==============================================================================
juce::Array<juce::int64>& ApplicationTitle::getImageHashes()
{
    static juce::Array<juce::int64> hashes;
    return hashes;
}

int ApplicationTitle::getPreferredWidth() const
{
    int width = 0;
    for (auto hash : getImageHashes())
        width += juce::ImageCache::getFromHashCode (hash).getWidth();
    return width;
}

void ApplicationTitle::paintContent (juce::Graphics& g, const lube::Style&)
{
    int x = 0;
    for (auto hash : getImageHashes())
    {
        auto image = juce::ImageCache::getFromHashCode (hash);
        if (image.isNull())
            continue;
        g.drawImageAt (image, x, getHeight() / 2);
        x += image.getWidth();
    }
}

//==============================================================================
DefaultTitleBar::DefaultTitleBar (const juce::String& labelText) : label ("defaultTitleBar", labelText)
{
    label.setFont (juce::Font (18.0f, juce::Font::bold));
    addAndMakeVisible (label);
    addAndMakeVisible (applicationTitle);
}

DefaultTitleBar::~DefaultTitleBar() = default;

void DefaultTitleBar::languageChanged (babylon::Localisation&)
{
    if (! translate)
        return;
    label.setText (juce::translate (getName()), juce::dontSendNotification);
    if (auto* parent = getParentComponent())
        parent->resized();
}

void DefaultTitleBar::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = applicationTitle.getPreferredWidth();
    int right = w;
    if (lube::hasSwitchBoxAncestor (applicationTitle) && w - applicationTitleRoom >= c + 20)
    {
        const int x = w / 2 - c / 2 - 5;
        applicationTitle.setBounds (x, 0, c, h);
        applicationTitle.setVisible (true);
        right = x;
    }
    else
        applicationTitle.setVisible (false);
    label.setBounds (5, 0, right - 10, h);
}

void DefaultTitleBar::paintContent (juce::Graphics& g, const lube::Style&)
{
    g.fillAll (juce::Colour (backgroundColour));
}

//==============================================================================
DefaultNodeTitleBar::DefaultNodeTitleBar()
{
    addPort (&nodeInput);
    addAndMakeVisible (title);
}

DefaultNodeTitleBar::~DefaultNodeTitleBar()
{
    followNode (nullptr);
    closeButton.reset();
    removePort (&nodeInput);
}

void DefaultNodeTitleBar::followNode (Node* newNode)
{
    if (node != nullptr)
        node->removeListener (this);
    node = newNode;
    if (node != nullptr)
        node->addListener (this);
}

void DefaultNodeTitleBar::portsChanged()
{
    followNode (nullptr);
    core::Ref<Node> newNode = nodeInput.getReference();

    if (newNode != nullptr && closeButton == nullptr)
    {
        RepositoryRoot key;
        if (auto* repository = newNode->getRepository())
            key = repository->getKey();
        if (auto* manager = SkinManager::getInstance())
            closeButton = manager->createPaneCloseButton (key);
        if (closeButton != nullptr)
            addChildComponent (*closeButton);
    }
    resized();

    juce::String titleText, shown;
    if (newNode != nullptr)
    {
        titleText = newNode->getName();
        const bool renamable = newNode->isRenamable();
        shown = renamable ? titleText : juce::translate (titleText);
        title.setTranslated (! renamable);
        followNode (newNode.get());
    }
    title.setName (titleText);
    title.getLabel().setText (shown, juce::dontSendNotification);
}

void DefaultNodeTitleBar::nameChanged (Node*, const juce::String& newName)
{
    title.setName (newName);
    title.getLabel().setText (newName, juce::dontSendNotification);
}

void DefaultNodeTitleBar::nodeDeleted (Node* deleted)
{
    if (deleted == node.get())
        node = nullptr;
}

void DefaultNodeTitleBar::resized()
{
    if (closeButton != nullptr)
        closeButton->setVisible (! lube::hasSwitchBoxAncestor (*this));
    const int width = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
    setBounds (0, 0, width, barHeight);

    if (closeButton != nullptr && closeButton->isVisible())
    {
        closeButton->setBounds (5, 2, 35, 22);
        title.setBounds (45, 0, getWidth() - 45, getHeight());
    }
    else
        title.setBounds (getLocalBounds());
}

void DefaultNodeTitleBar::paintContent (juce::Graphics& g, const lube::Style&)
{
    g.fillAll (juce::Colour (DefaultTitleBar::backgroundColour));
}

int DefaultNodeTitleBar::getTitleWidth() const
{
    auto& label = const_cast<DefaultTitleBar&> (title).getLabel();
    return label.getFont().getStringWidth (label.getText());
}
}
