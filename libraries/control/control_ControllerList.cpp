#include "control_ControllerList.h"
#include "control_ControllerFactory.h"
#include "control_ControllerInfoWindow.h"

#include <core/core_AtShutdown.h>
#include <core/core_Singleton.h>

#include <algorithm>

namespace control
{
namespace
{
core::Singleton<KeyboardControllerList>& keyboardListHolder()
{
    static core::Singleton<KeyboardControllerList> h (core::Singleton<KeyboardControllerList>::AfterDeletion::refuse);
    return h;
}

int positionIn (const std::vector<core::Ref<Controller>>& list, const Controller* c)
{
    const auto it = std::find_if (list.begin(), list.end(), [c] (const core::Ref<Controller>& e) { return e.get() == c; });
    return it != list.end() ? (int) (it - list.begin()) : -1;
}
} // namespace

void ControllerListBase::notifyChanged()
{
    notify (this, core::NullaryNotification<ControllerListBase, ControllerListBaseListener, &ControllerListBaseListener::listChanged>());
}

//==============================================================================
int ControllerList::indexOf (core::Ref<Controller> controller) const
{
    if (const int i = positionIn (main, controller.get()); i >= 0)
        return i;
    if (const int i = positionIn (secondary, controller.get()); i >= 0)
        return (int) main.size() + i;
    return -1;
}

core::Ref<Controller> ControllerList::getController (int index) const
{
    if (index < 0)
        return {};
    if (index < (int) main.size())
        return main[(size_t) index];
    index -= (int) main.size();
    return index < (int) secondary.size() ? secondary[(size_t) index] : core::Ref<Controller>();
}

core::Ref<Controller> ControllerList::findById (int id) const
{
    for (const auto* list : { &main, &secondary })
        for (const auto& c : *list)
            if (c->getId() == id)
                return c;
    return {};
}

int ControllerList::getNumControllers (bool includeSecondary) const
{
    return (int) main.size() + (includeSecondary ? (int) secondary.size() : 0);
}

void ControllerList::addController (core::Ref<Controller> controller, bool toSecondary, bool saveIfRenumbered, bool groupByModel)
{
    if (controller == nullptr)
        return;
    auto* document = controller->getDocument();
    if (const int unique = makeIdUnique (document->getId()); unique != document->getId())
    {
        document->setId (unique);
        if (saveIfRenumbered && ! document->isReadOnly() && document->getFile() != juce::File())
            document->save (false, false);
    }

    if (toSecondary)
        secondary.push_back (controller);
    else if (groupByModel)
    {
        const auto model = controller->getProperty (ControllerInfo::model);
        auto position = main.end();
        bool met = false;
        for (auto it = main.begin(); it != main.end(); ++it)
        {
            const bool same = (*it)->getProperty (ControllerInfo::model) == model;
            if (same)
                met = true;
            else if (met)
            {
                position = it;
                break;
            }
        }
        main.insert (position, controller);
    }
    else
        main.push_back (controller);
    notifyChanged();
}

void ControllerList::removeController (core::Ref<Controller> controller)
{
    for (auto* list : { &main, &secondary })
        if (const int i = positionIn (*list, controller.get()); i >= 0)
        {
            list->erase (list->begin() + i);
            break;
        }
    notifyChanged();
}

void ControllerList::clear()
{
    main.clear();
    secondary.clear();
    notifyChanged();
}

int ControllerList::nextFreeId() const
{
    if (main.empty())
        return 0;
    juce::uint32 largest = 0;
    for (const auto& c : main)
        largest = juce::jmax (largest, (juce::uint32) c->getId());
    if (largest != 0xFFFFFFFFu)
        return (int) (largest + 1);
    for (size_t i = 0; i + 1 < main.size(); ++i)
    {
        const auto a = (juce::uint32) main[i]->getId(), b = (juce::uint32) main[i + 1]->getId();
        if (a + 1 < b)
            return (int) (a + 1);
    }
    return 0;
}

int ControllerList::makeIdUnique (int id) const
{
    const bool taken = std::any_of (main.begin(), main.end(), [id] (const core::Ref<Controller>& c) { return c->getId() == id; });
    return taken ? nextFreeId() : id;
}

void ControllerList::editInfo (core::Ref<Controller> controller, juce::LookAndFeel* lookAndFeel)
{
    if (controller == nullptr || controller->getDocument() == nullptr)
        return;
    ControllerInfoWindow window (controller->getDocument()->getControllerInfo());
    if (lookAndFeel != nullptr)
        window.setLookAndFeel (lookAndFeel);
    const int result = window.runModal();
    window.setLookAndFeel (nullptr);
    if (result != 1)
        return;
    controller->getDocument()->setControllerInfo (window.getInfo());
    notifyChanged();
}

//==============================================================================
KeyboardControllerList* KeyboardControllerList::getInstance()
{
    return keyboardListHolder().get ([] {
        core::callAtShutdown (&KeyboardControllerList::deleteInstance);
        return new KeyboardControllerList();
    });
}

void KeyboardControllerList::deleteInstance()
{
    if (auto* factory = ControllerFactory::getInstance())
        factory->setList (ControllerDocument::keyboardKind, nullptr);
    keyboardListHolder().deleteInstance();
}

KeyboardControllerList::KeyboardControllerList()
{
    auto* factory = ControllerFactory::getInstance();
    if (factory == nullptr)
        return;
    for (const auto& builtin : factory->getBuiltinKeyboardLayouts())
        addController (factory->createBuiltinController (builtin.text, builtin.length), false, true, false);
    factory->setList (ControllerDocument::keyboardKind, this);
    factory->importControllers (ControllerDocument::keyboardKind, this);
}
} // namespace control
