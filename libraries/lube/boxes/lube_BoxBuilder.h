#pragma once

// Builds layouts of boxes in code: a stack of boxes whose top is the current
// one, boxes made by a kind code, named slots added at layout rectangles.
// The builder owns no box: every box but the bottom one (the root) belongs
// to the box it was added to, and the root leaves the builder through the
// last pop. A page, for instance, is put into a positioning box with one
// slot named after it at "50%c 50%c 600 0M" and then set into that slot:
//
//     lube::BoxBuilder builder;
//     builder.pushRoot (lube::BoxBuilder::positioning, 0.0f, {});
//     builder.addSlotAt ("50%c 50%c 600 0M", "audioSettingsComp");
//     std::unique_ptr<lube::ComponentBox> box (builder.pop());
//     box->setSlotComponent ("audioSettingsComp", page);
//
// Message thread only.

#include <lube/boxes/lube_ComponentBox.h>

#include <deque>

namespace lube
{
class BoxBuilder
{
public:
    /** The kind codes of createBox. */
    enum Kind
    {
        flat = 0, stack = 1, dual = 2, butterfly = 3, positioning = 4, constraining = 5,
        click = 6, orClick = 7, xorClick = 8, array = 9
    };

    /** A new box the caller owns: a flat box with the parameter as margin, a
        stack box, a dual box with the parameter as split, a butterfly box
        with it as centre, a positioning, constraining, click, or-click,
        exclusive click or array box; none for any other kind. */
    static ComponentBox* createBox (int kind, float parameter);

    /** Makes the box (named when the name is not empty) the current one
        without adding it anywhere; an unknown kind pushes nothing. */
    void pushRoot (int kind, float parameter, const juce::String& name);
    /** The same, and the box is added (visible) as the last child of the
        current box when there is one. */
    void push (int kind, float parameter, const juce::String& name);
    /** Appends the rectangle to the current positioning box, adds the new box
        to it and makes it the current one; nothing when the current box is no
        positioning box or the kind is unknown. */
    void pushAt (const juce::String& rectangle, int kind, float parameter, const juce::String& name);
    /** Adds an empty slot of that name at the rectangle to the current
        positioning box; nothing when the current box is none or another kind. */
    void addSlotAt (const juce::String& rectangle, const juce::String& slotName);
    void addComponent (const juce::String& rectangle, const juce::String& slotName) { addSlotAt (rectangle, slotName); }
    /** Adds an empty slot of that name to the current box; nothing without one. */
    void addSlot (const juce::String& slotName);
    /** Adds a slot that stays hidden (at "0 0 0 0" in a positioning box); it
        can still be found and filled by name. */
    void addHiddenSlot (const juce::String& slotName);
    /** Adds the component (visible) as the last child of the current box,
        which owns it from then on; without a current box it is deleted. */
    void addChild (juce::Component* component);
    /** Sets the current box's invert flag (it then lays its children out
        along the other axis). */
    void setTopRocking();

    ComponentBox* getCurrentBox() const { return boxes.empty() ? nullptr : boxes.back(); }
    /** The current box when it is a positioning box, else none. */
    PositioningBox* getCurrentPositioningBox() const;
    /** The current box when it is a constraining box, else none. */
    ConstrainingBox* getCurrentConstrainingBox() const;
    /** Takes the current box off the stack; the caller owns it. None when empty. */
    ComponentBox* pop();

    bool isEmpty() const noexcept { return boxes.empty(); }

private:
    /** The current positioning box, with the rectangle appended; none (and a
        log line naming the call) when the current box is of another kind. */
    PositioningBox* positioningBoxFor (const juce::String& rectangle, const char* call);

    std::deque<ComponentBox*> boxes;
};
}
