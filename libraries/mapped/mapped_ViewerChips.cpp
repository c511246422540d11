#include "mapped_ViewerChips.h"

namespace mapped
{
namespace
{
using WindowClosing = core::NullaryNotification<PopupWindow, PopupWindowListener, &PopupWindowListener::popupWindowClosing>;
} // namespace

PopupWindow* openPopup (const juce::String& title, juce::Component* content, PopupWindowListener* listener, int width, int height,
                        bool resizable)
{
    auto* window = new PopupWindow (title, content);
    window->addListener (listener);
    window->centreWithSize (width, height);
    window->setVisible (true);
    if (resizable)
        window->setResizable (true, false);
    window->setAlwaysOnTop (true);
    return window;
}

PopupWindow::PopupWindow (const juce::String& title, juce::Component* contentToOwn)
    : juce::DocumentWindow (title, juce::Colour (0xFFD3D3D3), juce::DocumentWindow::closeButton, true)
{
    setContentOwned (contentToOwn, false);
}

void PopupWindow::closeButtonPressed()
{
    listeners.notify (this, WindowClosing());
    delete this;
}

//==============================================================================
NormalHistoryChip::NormalHistoryChip() : input (new mapping::NormalPin) { addPin ("input", input, "0"); }

void NormalHistoryChip::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == input)
        addSample (juce::Time::currentTimeMillis(), input->getValue());
}

void NormalHistoryChip::addSample (juce::int64 time, float value)
{
    samples.push_back ({ time, value });
    // The plot walks back from the newest sample and stops at the first one
    // older than the span; ages only grow, so anything before the newest
    // sample already beyond the span is never drawn again.
    for (size_t i = samples.size(); i-- > 0;)
        if (time - samples[i].time > spanMs)
        {
            samples.erase (samples.begin(), samples.begin() + (std::ptrdiff_t) i);
            break;
        }
}

//==============================================================================
HistoryComponent::HistoryComponent (NormalHistoryChip& c) : chip (c) {}

juce::Path HistoryComponent::makeCurve (const std::vector<NormalHistoryChip::Sample>& samples, juce::int64 now, juce::Rectangle<float> area)
{
    juce::Path path;
    if (samples.size() < 2)
        return path;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto span = (float) NormalHistoryChip::spanMs;
    path.startNewSubPath (x + w, y + (1.0f - samples.back().value) * h);
    float previousAge = 0.0f;
    for (auto it = samples.rbegin(); it != samples.rend(); ++it)
    {
        auto age = (float) (now - it->time);
        const bool last = age > span;
        if (last)
            age = span;
        const float vy = y + (1.0f - it->value) * h;
        path.lineTo (x + w * (1.0f - previousAge / span), vy);
        path.lineTo (x + w * (1.0f - age / span), vy);
        previousAge = age;
        if (last)
            break;
    }
    return path;
}

void HistoryComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF000000));
    const auto area = getLocalBounds().reduced (5).toFloat();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::Colour green (0xFF008000);
    g.setColour (green.withAlpha (0.4f));
    const float dashes[] = { 1.0f, 4.0f };
    for (float t = 0.1f; t < 0.99f; t += 0.1f)
    {
        g.drawDashedLine ({ x, y + t * h, x + w, y + t * h }, dashes, 2, 1.0f);
        g.drawDashedLine ({ x + t * w, y, x + t * w, y + h }, dashes, 2, 1.0f);
    }
    g.drawLine (x, y + h, x + w, y + h, 1.0f);
    g.drawLine (x, y + h, x, y, 1.0f);
    const auto curve = makeCurve (chip.getSamples(), juce::Time::currentTimeMillis(), area);
    if (! curve.isEmpty())
    {
        g.setColour (green);
        g.strokePath (curve, juce::PathStrokeType (1.0f));
    }
}

//==============================================================================
EventViewer::EventViewer() : juce::TextEditor (juce::String(), 0)
{
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF000000));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF));
    setReadOnly (true);
    setMultiLine (true, true);
}

CommandViewerChip::CommandViewerChip() : input (new control::ControlCommandPin) { addPin ("input", input, ""); }

void CommandViewerChip::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == input && viewer != nullptr)
        appendCommand (input->getCommand());
}

void CommandViewerChip::appendCommand (const control::ControlCommand& command)
{
    if (viewer == nullptr)
        return;
    const auto line = juce::Time::getCurrentTime().toString (false, true, true, false) + " : " + "command code: " + command.toString();
    viewer->moveCaretToEnd();
    viewer->insertTextAtCaret (line);
    viewer->insertTextAtCaret ("\n");
}

//==============================================================================
NormalHistory::NormalHistory() : Chip (new NormalHistoryChip) {}

NormalHistory::~NormalHistory() { delete window; }

const juce::String& NormalHistory::getClassName() const
{
    static const juce::String name ("NormalHistory");
    return name;
}

void NormalHistory::showWindow()
{
    if (window != nullptr)
        return;
    auto* content = new HistoryComponent (getHistoryChip());
    content->start();
    window = openPopup ("Oscilloscope", content, this);
}

CommandViewer::CommandViewer() : Chip (new CommandViewerChip) {}

CommandViewer::~CommandViewer()
{
    getViewerChip().setViewer (nullptr);
    delete window;
}

const juce::String& CommandViewer::getClassName() const
{
    static const juce::String name ("CommandViewer");
    return name;
}

void CommandViewer::showWindow()
{
    if (window != nullptr)
        return;
    auto* viewer = new EventViewer;
    getViewerChip().setViewer (viewer);
    window = openPopup ("Command Viewer", viewer, this);
}

void CommandViewer::popupWindowClosing (PopupWindow*)
{
    getViewerChip().setViewer (nullptr);
    window = nullptr;
}

TestChip::TestChip()
{
    using namespace control;
    addPair ("action", new NullaryActionKindPin, new NullaryActionKindPin, "Trigger");
    addPair ("logicAction", new LogicActionKindPin, new LogicActionKindPin, "SetLogic");
    addPair ("normalAction", new NormalActionKindPin, new NormalActionKindPin, "SetNormal");
    addPair ("polarAction", new PolarActionKindPin, new PolarActionKindPin, "SetPolar");
    addPair ("realAction", new RealActionKindPin, new RealActionKindPin, "SetReal");
}

const juce::String& MappingTestChip::getClassName() const
{
    static const juce::String name ("MappingTestChip");
    return name;
}

const juce::String& MappedTestChip::getClassName() const
{
    static const juce::String name ("MappedTestChip");
    return name;
}

void registerViewerChips (Plugin& plugin)
{
    plugin.registerChip (new NormalHistory, "NormalHistory");
    plugin.registerChip (new CommandViewer, "CommandViewer");
    plugin.registerChip (new MappingTestChip, "MappingTest");
    plugin.registerChip (new MappedTestChip, "MappedTest");
}
} // namespace mapped
