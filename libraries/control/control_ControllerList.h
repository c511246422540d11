#pragma once

// The controllers of one kind that the settings pages offer, with ids kept
// unique within the list. Message thread.

#include "control_Controller.h"

#include <core/core_Notifier.h>

#include <vector>

namespace control
{
class ControllerListBase;

class ControllerListBaseListener
{
public:
    virtual ~ControllerListBaseListener() = default;
    virtual void listChanged (ControllerListBase* list) = 0;
};

class ControllerListBase : public core::Notifier<ControllerListBase, ControllerListBaseListener>
{
public:
    virtual int indexOf (core::Ref<Controller> controller) const = 0;
    virtual core::Ref<Controller> getController (int index) const = 0;
    virtual core::Ref<Controller> findById (int id) const = 0;
    virtual int getNumControllers (bool includeSecondary) const = 0;
    virtual void addController (core::Ref<Controller> controller, bool secondary, bool saveIfRenumbered, bool groupByModel) = 0;
    virtual void removeController (core::Ref<Controller> controller) = 0;
    virtual void clear() = 0;
    virtual int nextFreeId() const = 0;
    virtual int makeIdUnique (int id) const = 0;
    /** Lets the user edit the controller's description in a modal window
        over a copy; a confirmed edit goes into its document. */
    virtual void editInfo (core::Ref<Controller> controller, juce::LookAndFeel* lookAndFeel) = 0;

protected:
    /** Tells every listener, synchronously. */
    void notifyChanged();
};

/** Indices run over the main list, then the secondary list (controllers shown
    only when a caller asks for all). */
class ControllerList : public ControllerListBase
{
public:
    int indexOf (core::Ref<Controller> controller) const override;
    /** Null for an index out of range. */
    core::Ref<Controller> getController (int index) const override;
    core::Ref<Controller> findById (int id) const override;
    int getNumControllers (bool includeSecondary) const override;
    /** Renumbers a controller whose id the main list has (saving a writable
        one at once when asked), then appends it, or with groupByModel puts it
        after the last one of the same Model; notifies. */
    void addController (core::Ref<Controller> controller, bool secondary, bool saveIfRenumbered, bool groupByModel) override;
    void removeController (core::Ref<Controller> controller) override;
    void clear() override;
    /** The largest id of the main list (unsigned) plus one; when that is
        0xFFFFFFFF, the first gap after an id in list order, else 0. */
    int nextFreeId() const override;
    int makeIdUnique (int id) const override;
    /** Then notifies; a cancelled window changes nothing. */
    void editInfo (core::Ref<Controller> controller, juce::LookAndFeel* lookAndFeel) override;

private:
    std::vector<core::Ref<Controller>> main, secondary;
};

/** The keyboard layouts: the built-in ones, then the user's keyboard
    documents. One per process, made on first use. */
class KeyboardControllerList : public ControllerList
{
public:
    /** The list, or null while it is made and once shut-down has deleted it. */
    static KeyboardControllerList* getInstance();
    static void deleteInstance();

private:
    KeyboardControllerList();
};
} // namespace control
