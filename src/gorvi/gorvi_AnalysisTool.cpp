#include <gorvi/gorvi_AnalysisTool.h>

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/base/druvo_UiBehaviour.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

namespace druvo
{
namespace
{
const juce::Font badgeFont() { return juce::Font (10.0f, juce::Font::plain); }
} // namespace

bool AnalysisTool::askToLaunch()
{
    if (auto& ask = UiBehaviour::current().confirmAnalysisLaunch)
        return ask();
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, TRANS ("Analyze"),
                                               TRANS ("Are you sure you want to launch the analysis ?"), TRANS ("OK"),
                                               TRANS ("Cancel"), nullptr, nullptr);
}

AnalysisTool::AnalysisButton::AnalysisButton (AnalysisTool& t) : gorvi::ToolActionButton ("Analyze"), tool (t)
{
    if (auto* icons = druvo::TrackStatusIcons::getInstance())
        if (auto icon = icons->getAnalysisIcon())
            if (auto* drawable = icon->getDrawable())
                setImages (drawable);
}

void AnalysisTool::AnalysisButton::performAction()
{
    const auto rows = tool.rowsInput.getReference();
    if (! hasCollectionTrack (rowsOf (rows.get())) || ! askToLaunch())
        return;
    AnalysisCommand::confirmAndRun (rowsOf (rows.get()), analysisParts);
    tool.badge.update();
}

AnalysisTool::Badge::Badge() : juce::Button ("AnalysisToolBadge")
{
    setVisible (false);
    startTimer (500);
}

AnalysisTool::Badge::~Badge() { stopTimer(); }

void AnalysisTool::Badge::update()
{
    auto* owner = AnalysisTaskOwner::getInstanceWithoutCreating();
    const int queued = owner != nullptr ? owner->getNumTasks() : 0;
    setVisible (queued != 0);
    const auto next = isMouseOver() ? juce::String ("X") : juce::String (queued);
    if (next != text)
    {
        text = next;
        if (auto* parent = getParentComponent())
            parent->resized();
        repaint();
    }
}

void AnalysisTool::Badge::clicked()
{
    if (auto* owner = AnalysisTaskOwner::getInstanceWithoutCreating())
        owner->cancelAll();
    update();
}

void AnalysisTool::Badge::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colour (0xffd03020));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    if (getWidth() <= 2 || getHeight() <= 10)
        return;
    g.setColour (juce::Colours::white);
    g.setFont (badgeFont());
    g.drawFittedText (text, juce::Rectangle<int> (1, 3, getWidth() - 2, getHeight() - 10).withHeight (juce::jmax (10, getHeight() - 6)),
                      juce::Justification::centred, 1, 0.7f);
}

void AnalysisTool::Badge::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    update();
}

void AnalysisTool::Badge::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    update();
}

AnalysisTool::AnalysisTool() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    setName ("AnalysisTool");
    addPort (&rowsInput);
    addAndMakeVisible (button);
    // The tool holds its button itself, so the click is its own to handle.
    button.onClick = [this] { button.performAction(); };
    addChildComponent (badge);
    button.setEnabled (false);
}

AnalysisTool::~AnalysisTool() { removePort (&rowsInput); }

void AnalysisTool::resized()
{
    button.setBounds (getLocalBounds());
    const int t = badgeFont().getStringWidth (badge.getText());
    badge.setBounds (getWidth() - t - 14, 4, t + 10, 18);
}

void AnalysisTool::portsChanged()
{
    const auto rows = rowsInput.getReference();
    button.setEnabled (hasCollectionTrack (rowsOf (rows.get())));
}
} // namespace druvo
