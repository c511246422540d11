#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <algorithm>

namespace druvo
{
DruvoButton::DruvoButton (const juce::String& textToUse, int numberOfStates)
    : juce::Button (textToUse), numStates (juce::jmax (1, numberOfStates)), images ((size_t) numSlots)
{
    for (int i = 1; i < numStates; ++i)
        stateTexts.add (textToUse);
}

DruvoButton::~DruvoButton() = default;

void DruvoButton::setState (int newState, bool notify)
{
    if (newState == state)
        return;
    state = newState;
    if (numStates == 2)
        setToggleState (state == 1, notify ? juce::sendNotification : juce::dontSendNotification);
    repaint();
    if (notify)
        callClickListeners();
}

void DruvoButton::nextState (bool notify) { setState ((state + 1) % numStates, notify); }
void DruvoButton::previousState (bool notify) { setState ((state + numStates - 1) % numStates, notify); }

void DruvoButton::setStateText (const juce::String& stateText, int index)
{
    if (index < 0)
    {
        setButtonText (stateText);
        for (auto& t : stateTexts)
            t = stateText;
    }
    else if (index == 0)
        setButtonText (stateText);
    else if (index - 1 < stateTexts.size())
        stateTexts.set (index - 1, stateText);
}

juce::String DruvoButton::getStateText (int index) const
{
    if (index == 0)
        return getButtonText();
    return index > 0 ? stateTexts[index - 1] : juce::String();
}

void DruvoButton::setImage (int slot, const juce::Image& image)
{
    if (slot < 0 || slot >= numSlots)
        return;
    auto& stored = images[(size_t) slot];
    if (stored.isValid() && stored == image)
        return;
    stored = image;
    if (image.isValid() && slot == faceNormal)
    {
        solidArea.clear();
        image.createSolidAreaMask (solidArea, 0.1f);
    }
    repaint();
}

juce::Image DruvoButton::getImageAt (int slot) const
{
    return slot >= 0 && slot < numSlots ? images[(size_t) slot] : juce::Image();
}

juce::Image DruvoButton::select (int b, int s, bool over, bool down, bool highlight) const
{
    // Offsets from the base: pressed 5, over 10, over and pressed 15.
    const bool overlay = b != 0;
    const int disabledSlot = overlay ? overlayDisabled : faceDisabled;
    const int highlightBase = overlay ? overlayHighlighted : faceHighlighted;

    int n = 0;
    for (int i = 4; i >= 0; --i)
        if (images[(size_t) i].isValid())
        {
            n = i + 1;
            break;
        }
    const bool own = s >= 0 && s <= 4; // states 5 and above have no slots of their own
    const bool covered = own && s < n;
    auto has = [this] (int slot) { return slot >= 0 && slot < numSlots && images[(size_t) slot].isValid(); };
    auto pick = [&] (std::initializer_list<int> slots) -> juce::Image
    {
        for (int slot : slots)
            if (has (slot))
                return images[(size_t) slot];
        return {};
    };
    constexpr int none = -1;

    if (! isEnabled() && has (disabledSlot))
        return images[(size_t) disabledSlot];
    if (highlight && ! down)
        if (auto image = pick ({ own ? highlightBase + s : none, own ? b + s : none }); image.isValid())
            return image;
    if (! over && ! down)
        return pick ({ covered ? b + s : none, b });
    if (down && ! over)
        return pick ({ covered ? b + 5 + s : none, covered ? b + s : none, b + 5, b });
    if (over && ! down)
        return pick ({ covered ? b + 10 + s : none, covered ? b + s : none, b + 10, b });
    return pick ({ covered ? b + 15 + s : none, own ? b + 5 + s : none, covered ? b + s : none, b + 15, b });
}

juce::Image DruvoButton::getImage (int s, bool over, bool down, bool highlight) const
{
    return select (faceNormal, s, over, down, highlight);
}

juce::Image DruvoButton::getOverlayImage (int s, bool over, bool down, bool highlight) const
{
    return select (overlayNormal, s, over, down, highlight);
}

juce::Image DruvoButton::getCurrentOverlayImage() const
{
    return getOverlayImage (state, isOver(), isDown(), highlighted);
}

void DruvoButton::setHighlight (bool shouldHighlight)
{
    if (highlighted == shouldHighlight)
        return;
    highlighted = shouldHighlight;
    repaint();
}

void DruvoButton::addListener (DruvoButtonListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void DruvoButton::removeListener (DruvoButtonListener* listener)
{
    if (auto it = std::find (listeners.begin(), listeners.end(), listener); it != listeners.end())
        listeners.erase (it);
}

void DruvoButton::callClickListeners()
{
    const auto copy = listeners;
    for (auto* l : copy)
        if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
            l->buttonClicked (*this);
}

bool DruvoButton::hitTest (int x, int y)
{
    if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&getLookAndFeel()))
        return lf->hitTestButton (*this, x, y);
    return juce::Button::hitTest (x, y);
}

void DruvoButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! wheelEnabled)
    {
        juce::Button::mouseWheelMove (e, wheel);
        return;
    }
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (delta > 0.0f)
        nextState (true);
    else if (delta < 0.0f)
        previousState (true);
}

void DruvoButton::mouseUp (const juce::MouseEvent& e)
{
    // The framework reports a click made by toggling with the keyboard's
    // modifiers; the mouse button that made it is kept for clicked().
    const juce::ScopedValueSetter<juce::ModifierKeys> keep (releaseModifiers, e.mods);
    juce::Button::mouseUp (e);
}

void DruvoButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (numStates == 2 && getClickingTogglesState())
    {
        setState (getToggleState() ? 1 : 0, false);
        return;
    }
    const auto mods = releaseModifiers.isAnyMouseButtonDown() ? releaseModifiers : modifiers;
    if (mods.getRawFlags() == 0)
        return;
    if (getClickingTogglesState())
    {
        if (mods.isRightButtonDown())
            previousState (false);
        else if (mods.isLeftButtonDown())
            nextState (false);
    }
    callClickListeners();
}

void DruvoButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    if (numStates == 2)
        setState (getToggleState() ? 1 : 0, false);
    if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&getLookAndFeel()))
    {
        lf->drawDruvoButton (g, *this, over);
        return;
    }
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), over, down);
    g.setColour (findColour (juce::TextButton::textColourOffId));
    g.drawFittedText (getCurrentText(), getLocalBounds(), juce::Justification::centred, 2);
}

void DruvoButton::buttonStateChanged()
{
    const auto copy = listeners;
    for (auto* l : copy)
        l->buttonStateChanged (*this);
}
}
