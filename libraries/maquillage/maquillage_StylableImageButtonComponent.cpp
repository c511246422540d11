#include "maquillage_StylableImageButtonComponent.h"

#include "maquillage_DataSource.h"
#include "maquillage_GuiActionManager.h"
#include "maquillage_SkinSource.h"
#include "maquillage_XmlReader.h"

namespace maquillage
{
StylableImageButtonComponent::StylableImageButtonComponent()
    : juce::Button ({})
{
}

StylableImageButtonComponent::~StylableImageButtonComponent()
{
    cancelPendingUpdate();
}

//==============================================================================
void StylableImageButtonComponent::addItem (const juce::String& textToUse, int id, int parentId, int index)
{
    if (textToUse.isEmpty())
        return;

    std::vector<std::unique_ptr<Option>>* list = &options;
    bool* pending = &separatorPending;
    if (parentId != 0)
    {
        list = nullptr;
        for (auto& option : options)
            if (option->id == parentId)
            {
                list = &option->children;
                break;
            }
        if (list == nullptr)
            return;
        pending = &sectionSeparatorPending[parentId];
    }

    const auto insert = [list, index] (std::unique_ptr<Option> option)
    {
        if (index < 0 || index >= (int) list->size())
            list->push_back (std::move (option));
        else
            list->insert (list->begin() + index, std::move (option));
    };

    if (*pending)
    {
        auto separator = std::make_unique<Option>();
        separator->parentId = parentId;
        insert (std::move (separator));
        *pending = false;
    }

    auto option = std::make_unique<Option>();
    option->text = textToUse;
    option->id = id;
    option->parentId = parentId;
    option->flags = id != 0 ? Option::enabledFlag : Option::headerFlag;
    insert (std::move (option));
}

void StylableImageButtonComponent::addSeparator (int sectionId)
{
    if (sectionId == 0)
    {
        if (! options.empty())
            separatorPending = true;
        return;
    }
    for (auto& option : options)
        if (option->id == sectionId)
        {
            if (! option->children.empty())
                sectionSeparatorPending[sectionId] = true;
            return;
        }
}

void StylableImageButtonComponent::clear (bool notify)
{
    options.clear();
    separatorPending = false;
    sectionSeparatorPending.clear();
    setSelectedId (0, ! notify);
}

void StylableImageButtonComponent::setItemEnabled (int id, bool enabled)
{
    if (auto* option = findOption (id))
        option->flags = enabled ? (option->flags | Option::enabledFlag) : (option->flags & ~Option::enabledFlag);
}

StylableImageButtonComponent::Option* StylableImageButtonComponent::findOption (int id) const
{
    if (id == 0)
        return nullptr;
    for (auto it = options.rbegin(); it != options.rend(); ++it)
    {
        if ((*it)->id == id)
            return it->get();
        for (auto child = (*it)->children.rbegin(); child != (*it)->children.rend(); ++child)
            if ((*child)->id == id)
                return child->get();
    }
    return nullptr;
}

void StylableImageButtonComponent::setSelectedId (int id, bool dontNotify)
{
    auto* option = findOption (id);
    const auto optionText = option != nullptr ? option->text : juce::String();
    if (id == shownId && textPainter.getText() == optionText && selectable)
        return;

    shownId = selectedId = id;
    textPainter.setText (optionText);
    if (! dontNotify)
    {
        triggerAsyncUpdate();
        if (listenedSource != nullptr)
            listenedSource->select (juce::jmax (id - 1, 0), 1);
    }
    repaint();
}

void StylableImageButtonComponent::dataSourceChanged (DataSource* source)
{
    options.clear();
    separatorPending = false;
    sectionSeparatorPending.clear();
    if (source == nullptr || source != listenedSource)
        return;

    for (int i = 0; i < source->getNumItems(); ++i)
    {
        const auto itemText = source->getItemValue (i, {});
        if (itemText == "---")
        {
            addSeparator (0);
            continue;
        }
        addItem (itemText, i + 1);
        if (source->isSelected (i))
            setSelectedId (i + 1, false);
    }
}

void StylableImageButtonComponent::dataSourceSelectionChanged (DataSource* source)
{
    if (source != nullptr && source == listenedSource)
        setSelectedId (source->getFirstSelected() + 1, true);
}

int StylableImageButtonComponent::getSelectedId() const
{
    auto* option = findOption (selectedId);
    return option != nullptr && textPainter.getText() == option->text ? option->id : 0;
}

void StylableImageButtonComponent::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.add (l);
}

void StylableImageButtonComponent::handleAsyncUpdate()
{
    listeners.callChecked (juce::Component::BailOutChecker (this),
                           [this] (Listener& l) { l.selectedOptionChanged (this); });
}

//==============================================================================
void StylableImageButtonComponent::fillMenu (juce::PopupMenu& menu, const std::vector<std::unique_ptr<Option>>& list) const
{
    const int current = getSelectedId();
    for (const auto& option : list)
    {
        if (option->children.empty())
        {
            if (option->isSeparator())
                menu.addSeparator();
            else if (option->isHeader())
                menu.addSectionHeader (option->text);
            else
                menu.addItem (option->id, option->text, option->isEnabled(), selectable && option->id == current);
        }
        else
        {
            juce::PopupMenu sub;
            fillMenu (sub, option->children);
            menu.addSubMenu (option->text, sub, option->isEnabled());
        }
    }
}

void StylableImageButtonComponent::showPopupMenu()
{
    if (options.empty() || menuShowing)
        return;

    openMenu = std::make_unique<juce::PopupMenu>();
    openMenu->setLookAndFeel (&getLookAndFeel());
    fillMenu (*openMenu, options);
    menuShowing = true;

    juce::Component::SafePointer<StylableImageButtonComponent> self (this);
    openMenu->showMenuAsync (juce::PopupMenu::Options()
                                 .withTargetComponent (this)
                                 .withItemThatMustBeVisible (selectedId)
                                 .withMinimumWidth (getWidth())
                                 .withMaximumNumColumns (1)
                                 .withStandardItemHeight (getPopupItemHeight()),
                             [self] (int result)
                             {
                                 if (self == nullptr)
                                     return;
                                 self->menuShowing = false;
                                 self->openMenu.reset();
                                 if (result != 0)
                                     self->setSelectedId (result, false);
                             });
}

void StylableImageButtonComponent::buttonStateChanged (juce::Button*)
{
    // The menu opens on press, not on release.
    if (getState() == buttonDown)
        showPopupMenu();
}

//==============================================================================
void StylableImageButtonComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String& textToUse,
                                               SkinSource* provider, GuiActionManager* engine,
                                               const juce::XmlElement* element)
{
    if (engine != nullptr)
    {
        juce::Button::addListener (engine);
        addListener (static_cast<Listener*> (engine));
    }
    juce::Button::addListener (this);
    textPainter.setOwner (this);
    applyStyle (style, provider, false);
    juce::Button::setButtonText (textToUse);
    textPainter.setText (textToUse);
    if (element != nullptr)
        readElement (*element);
}

void StylableImageButtonComponent::readElement (const juce::XmlElement& element)
{
    options.clear();
    for (auto* child : element.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag == "option")
        {
            const int id = detail::getAttribute (*child, "id").getIntValue();
            const bool selected = detail::readFrameworkBool (detail::getAttribute (*child, "selected"));
            const int parentId = detail::getAttribute (*child, "parentId").getIntValue();
            const auto childText = child->getAllSubText();
            if (childText == "---")
            {
                addSeparator (parentId);
                continue;
            }
            addItem (childText, id, parentId, -1);
            if (selected)
                setSelectedId (id, false);
        }
        else if (tag == "param" && detail::hasAttribute (*child, "name") && detail::hasAttribute (*child, "value"))
        {
            const auto name = detail::getAttribute (*child, "name");
            const auto value = detail::getAttribute (*child, "value");
            const bool on = detail::readFrameworkBool (value);
            if (name == "displayCurrentValue")
                displayCurrentValue = on;
            else if (name == "selectable")
                selectable = on;
            else if (name == "toggleable")
            {
                toggleable = on;
                setClickingTogglesState (on);
            }
            else if (name == "toggleState")
            {
                setToggleState (on, juce::sendNotification);
                setClickingTogglesState (true);
            }
            else if (name == "tooltipText")
                setTooltip (value);
        }
    }
}

void StylableImageButtonComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource* provider,
                                               bool shouldRepaint)
{
    textPainter.setStyle (style, provider);
    background.setStyle (style, provider);

    if (provider != nullptr)
    {
        const auto image = [provider] (const StyleProperty<juce::String>& name)
        { return name.isSet() ? provider->getImage (name.get()) : juce::Image(); };
        normalImage = image (style.buttonNormal);
        overImage = image (style.buttonOver);
        downImage = image (style.buttonDown);
        downOverImage = image (style.buttonDownOver);
        stretchImages = style.buttonStretchImage.get();
        repaint();
    }

    sliced = style.buttonMap.isSet();
    if (sliced)
        sliceGrid.compute (style.buttonMap.get(), normalImage.getWidth(), normalImage.getHeight());

    setBufferedToImage (textPainter.isStatic());
    if (shouldRepaint)
        repaint();
}

void StylableImageButtonComponent::setText (const juce::String& textToUse)
{
    juce::Button::setButtonText (textToUse);
    textPainter.setText (textToUse);
    repaint();
}

void StylableImageButtonComponent::setControlValue (const control::ControlValue& value)
{
    if (value.getType() == control::ControlValue::logicType)
        setToggleState (value.getLogic(), juce::dontSendNotification);
    else if (value.isInteger())
        setSelectedId (value.getInteger(), false);
}

control::ControlValue StylableImageButtonComponent::getControlValue()
{
    return control::ControlValue::logic (getToggleState());
}

//==============================================================================
void StylableImageButtonComponent::resized()
{
    textPainter.setSize (getWidth(), getHeight());
    background.setSize (getWidth(), getHeight());
}

const juce::Image& StylableImageButtonComponent::getStateImage (bool mouseOver, bool down) const
{
    const auto first = [] (std::initializer_list<const juce::Image*> chain) -> const juce::Image&
    {
        for (auto* image : chain)
            if (image->isValid())
                return *image;
        return *chain.end()[-1];
    };
    if (down)
        return first ({ &downImage, &overImage, &normalImage });
    if (getToggleState())
        return mouseOver ? first ({ &downOverImage, &downImage, &overImage, &normalImage })
                         : first ({ &downImage, &overImage, &normalImage });
    if (mouseOver)
        return first ({ &overImage, &normalImage });
    return normalImage;
}

void StylableImageButtonComponent::paintButton (juce::Graphics& g, bool mouseOver, bool down)
{
    const auto& image = getStateImage (mouseOver, down);
    if (image.isValid())
    {
        const int iw = image.getWidth(), ih = image.getHeight();
        int x = 0, y = 0, w = getWidth(), h = getHeight();
        if (! stretchImages)
        {
            x = (getWidth() - iw) / 2;
            y = (getHeight() - ih) / 2;
            w = iw;
            h = ih;
        }
        g.setOpacity (isEnabled() ? 1.0f : 0.5f);
        if (sliced)
            sliceGrid.draw (g, image, w, h);
        else
            g.drawImage (image, x, y, w, h, 0, 0, iw, ih);
        g.setOpacity (1.0f);
    }

    const bool active = (isEnabled() && down) || getToggleState();
    if (background.isActive() != active)
        background.setActive (active);
    background.paint (g);

    if (textPainter.getText().isNotEmpty() && displayCurrentValue)
    {
        textPainter.setDisabled (! isEnabled());
        textPainter.setActive (active);
        textPainter.paint (g);
    }
}
}
