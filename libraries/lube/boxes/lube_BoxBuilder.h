#pragma once

// Builds layouts of boxes in code: a stack of boxes whose top is the current
// one, boxes made by a kind code, named slots added at layout rectangles.
// The builder owns no box: a box leaves it through pop, and nesting is the
// caller's. A page, for instance, is put into a positioning box with one
// slot named after it at "50%c 50%c 600 0M" and then set into that slot:
//
//     lube::BoxBuilder builder;
//     builder.push (lube::BoxBuilder::positioning, 0.0f, {});
//     builder.addComponent ("50%c 50%c 600 0M", "audioSettingsComp");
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
    enum Kind { flat = 0, stack = 1, dual = 2, butterfly = 3, positioning = 4, constraining = 5 };

    /** A new box the caller owns: a flat box with the parameter as margin, a
        stack box, a dual box with the parameter as split, a butterfly box
        with it as centre, a positioning or a constraining box; none for any
        other kind. */
    static ComponentBox* createBox (int kind, float parameter);

    /** Makes the box (named when the name is not empty) the current one; an
        unknown kind pushes nothing. The box is not added to the one below. */
    void push (int kind, float parameter, const juce::String& name);
    /** The current box when it is a positioning box, else none. */
    PositioningBox* getCurrentPositioningBox() const;
    /** Adds an empty slot of that name at the rectangle to the current
        positioning box; nothing when the current box is none or another kind. */
    void addComponent (const juce::String& rectangle, const juce::String& slotName);
    /** Takes the current box off the stack; the caller owns it. None when empty. */
    ComponentBox* pop();

    bool isEmpty() const noexcept { return boxes.empty(); }

private:
    std::deque<ComponentBox*> boxes;
};
}
