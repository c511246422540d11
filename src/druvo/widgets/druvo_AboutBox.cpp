#include <druvo/widgets/druvo_AboutBox.h>

#include <druvo/widgets/druvo_Palette.h>
#include <druvo/widgets/druvo_RefreshManager.h>

#include <program/program_Program.h>
#include <program/program_ProgramSettings.h>
#include <settings/settings_SettingsFile.h>

#include <cmath>

namespace druvo
{
namespace
{
HyperlinkComponent::LinkOpener& linkOpener()
{
    static HyperlinkComponent::LinkOpener opener;
    return opener;
}

juce::String programUpdateId()
{
    return program::Program::getInstance() != nullptr ? program::getUpdateApplicationId() : juce::String();
}

juce::String programEndpoint()
{
    if (auto* running = program::Program::getInstance())
        if (auto* settings = running->getSettings())
            return program::ProgramSettings (*settings).getString (program::ProgramSettings::updateCheckUrl);
    return {};
}

// The height of a text at a font, wrapped at a width (its own line breaks kept).
int wrappedTextHeight (const juce::String& text, const juce::Font& font, int width)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, font);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) width);
    return (int) std::ceil (layout.getHeight());
}

// A label whose text is drawn from its very edge, so that its bounds are its text's.
void setUpTextLine (juce::Label& label, juce::Justification justification)
{
    label.setBorderSize ({});
    label.setJustificationType (justification);
    // A line is wrapped, never squashed.
    label.setMinimumHorizontalScale (1.0f);
}

constexpr float answerFontHeight = 12.0f;
constexpr float smallestFontHeight = 8.0f;
constexpr int lineGap = 2;

std::unique_ptr<juce::Drawable> pictureWithOverlay (const juce::Image& picture, float opacity)
{
    auto drawable = std::make_unique<juce::DrawableImage> (picture);
    if (opacity > 0.0f)
        drawable->setOverlayColour (juce::Colours::black.withAlpha (opacity));
    return drawable;
}
}

//==============================================================================
HyperlinkComponent::HyperlinkComponent (const juce::URL& u, bool showUrl) : url (u), showUrlInTooltip (showUrl)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

HyperlinkComponent::~HyperlinkComponent() = default;

void HyperlinkComponent::addListener (HyperlinkComponentListener* l) { listeners.add (l); }
void HyperlinkComponent::removeListener (HyperlinkComponentListener* l) { listeners.remove (l); }

juce::String HyperlinkComponent::getTooltip()
{
    if (! showUrlInTooltip)
        return SettableTooltipClient::getTooltip();
    return (singleClick ? TRANS ("Click to go to ") : TRANS ("Double click to go to ")) + url.toString (false);
}

void HyperlinkComponent::setLinkOpener (LinkOpener opener)
{
    linkOpener() = std::move (opener);
}

void HyperlinkComponent::openLink()
{
    const juce::Component::SafePointer<HyperlinkComponent> self (this);
    if (program::isWebLink (url.toString (true)))
    {
        if (const auto& custom = linkOpener())
            custom (url);
        else
            program::openWebLink (url.toString (true));
    }
    if (self != nullptr)
        listeners.call ([this] (HyperlinkComponentListener& l) { l.hyperlinkClicked (*this); });
}

void HyperlinkComponent::mouseUp (const juce::MouseEvent& e)
{
    if (singleClick && e.mouseWasClicked() && getLocalBounds().contains (e.getPosition()))
        openLink();
}

void HyperlinkComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! singleClick)
        openLink();
}

//==============================================================================
ImageHyperlinkComponent::ImageHyperlinkComponent (const juce::URL& u, const juce::Image& picture, const juce::String& text,
                                                  juce::Colour colour, bool stretched)
    : HyperlinkComponent (u, false),
      button (text, stretched ? juce::DrawableButton::ImageStretched : juce::DrawableButton::ImageAboveTextLabel)
{
    normal = pictureWithOverlay (picture, 0.0f);
    over = pictureWithOverlay (picture, 0.12f);
    down = pictureWithOverlay (picture, 0.25f);
    button.setImages (normal.get(), over.get(), down.get());
    button.setButtonText (text);
    // A stretched picture shows no text: the text comes as its tooltip.
    if (stretched)
        button.setTooltip (text);
    button.setColour (juce::DrawableButton::textColourId, colour);
    button.setColour (juce::DrawableButton::textColourOnId, colour);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Return belongs to the window around the link (it closes an About box):
    // a focused button would take it as a click.
    button.setWantsKeyboardFocus (false);
    button.addListener (this);
    addAndMakeVisible (button);
    setSize (picture.getWidth(), picture.getHeight());
}

ImageHyperlinkComponent::~ImageHyperlinkComponent()
{
    button.removeListener (this);
}

void ImageHyperlinkComponent::resized()
{
    button.setBounds (getLocalBounds());
}

//==============================================================================
UpdateCheckerComponent::UpdateCheckerComponent() : juce::Thread ("UpdateCheckerComponent")
{
    label.setName ("UpdateCheckerComponent version label");
    label.setText (TRANS ("I'm up to date!"), juce::dontSendNotification);
    setUpTextLine (label, juce::Justification::topRight);
    label.setFont (juce::Font (answerFontHeight));
    label.setColour (juce::Label::textColourId, Palette::lightGrey());
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    addChildComponent (progressBar);
    setInterceptsMouseClicks (false, true);
}

UpdateCheckerComponent::~UpdateCheckerComponent()
{
    stopCheck();
}

void UpdateCheckerComponent::setRequest (const juce::String& id, const juce::String& versionText)
{
    applicationId = id;
    version = versionText;
}

void UpdateCheckerComponent::setLinkImage (const juce::Image& picture)
{
    if (programUpdateId().isNotEmpty() && ! linkImage.isValid())
        linkImage = picture;
}

void UpdateCheckerComponent::showingChanged()
{
    const bool showing = isShowing();
    if (showing && ! busy)
        startCheck();
    else if (! showing && busy)
        stopCheck();
}

void UpdateCheckerComponent::startCheck()
{
    if (link != nullptr)
        link->setVisible (false);
    label.setVisible (false);
    progressBar.setVisible (true);
    busy = true;
    ++requests;
    if (onAnswerShown)
        onAnswerShown();
    // A thread that just gave its answer may not have ended yet.
    stopThread (10000);
    {
        const juce::ScopedLock sl (lock);
        request = { endpoint.isNotEmpty() ? endpoint : programEndpoint(), applicationId, version };
        check = std::make_unique<program::UpdateCheck>();
    }
    startThread();
}

void UpdateCheckerComponent::stopCheck()
{
    {
        const juce::ScopedLock sl (lock);
        if (check != nullptr)
            check->cancel();
    }
    // The cancelled request ends at once: no wait for the server.
    signalThreadShouldExit();
    stopThread (10000);
    cancelPendingUpdate();
    progressBar.setVisible (false);
    busy = false;
}

void UpdateCheckerComponent::run()
{
    program::UpdateRequest asked;
    program::UpdateCheck* running = nullptr;
    {
        const juce::ScopedLock sl (lock);
        asked = request;
        running = check.get();
    }
    // The check object lives until the next start, which waits for this thread.
    auto answer = running->perform (asked);
    if (threadShouldExit())
        return;
    {
        const juce::ScopedLock sl (lock);
        result = std::move (answer);
    }
    triggerAsyncUpdate();
}

void UpdateCheckerComponent::handleAsyncUpdate()
{
    busy = false;
    progressBar.setVisible (false);
    {
        const juce::ScopedLock sl (lock);
        shownResult = result;
    }

    if (shownResult.updateAvailable && ! shownResult.failed)
    {
        label.setVisible (false);
        const auto offered = program::Version::parse (shownResult.version).toString (true, false);
        const auto text = (getHeight() < 33 ? juce::String ("Update to ") : TRANS ("Update\nto ")) + offered;
        // The server's answer is outside input: only a web address is kept.
        const juce::URL target (program::isWebLink (shownResult.link) ? shownResult.link : juce::String());
        if (target.isEmpty() && shownResult.link.isNotEmpty())
            juce::Logger::writeToLog ("Update link dropped: " + shownResult.link);
        // A later showing may be offered another version: its link replaces the old one.
        if (link != nullptr && (link->getButton().getButtonText() != text || link->getUrl() != target))
        {
            removeChildComponent (link.get());
            link.reset();
        }
        if (link == nullptr)
        {
            link = std::make_unique<ImageHyperlinkComponent> (target, linkImage, text, Palette::lightGrey(), true);
            link->setSingleClick (true);
            addChildComponent (*link);
        }
        link->setVisible (true);
        resized();
        if (onAnswerShown)
            onAnswerShown();
        return;
    }

    if (link != nullptr)
        link->setVisible (false);
    label.setText (shownResult.failed ? TRANS ("Enable your internet connection\nto check for new version.")
                                      : TRANS ("I'm up to date!"),
                   juce::dontSendNotification);
    label.setVisible (true);
    resized();
    if (onAnswerShown)
        onAnswerShown();
}

int UpdateCheckerComponent::fitHeight (int width, int maximum)
{
    maximum = juce::jmax (0, maximum);
    // The update link's picture keeps its size: it stands at the right edge, beside any title.
    if (link != nullptr && link->isVisible())
        return linkImage.isValid() ? linkImage.getHeight() : juce::jmin (maximum, 32);
    if (! label.isVisible())
        return juce::jmin (maximum, 15);   // the progress bar
    // The usual size when it fits; else smaller, down to the smallest, which is cut at the maximum.
    for (float size = answerFontHeight;; size -= 1.0f)
    {
        const juce::Font font (size);
        const int height = wrappedTextHeight (label.getText(), font, width);
        if (height <= maximum || size <= smallestFontHeight)
        {
            label.setFont (font);
            return juce::jmin (height, maximum);
        }
    }
}

void UpdateCheckerComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    progressBar.setBounds (2 * w / 3, 5, w / 3, 10);
    // The whole width: a long answer wraps there, within the component.
    label.setBounds (getLocalBounds());
    if (link != nullptr)
    {
        if (linkImage.isValid())
            link->setBounds (w - linkImage.getWidth(), 0, linkImage.getWidth(), juce::jmin (h, linkImage.getHeight()));
        else
            link->setBounds (getLocalBounds());
    }
}

//==============================================================================
Credits::Credits (const juce::String& text, juce::Colour textColour) : ExtendedComponent<juce::Component> (true)
{
    name = "Credits";
    for (auto& copy : copies)
    {
        copy.setTextColour (textColour);
        copy.setFont (0, juce::Font (12.0f));
        copy.setInterceptsMouseClicks (false, false);
        copy.setText (text);
        addChildComponent (copy);
    }
    copies[0].setVisible (true);
    setInterceptsMouseClicks (false, false);
}

Credits::~Credits() = default;

int Credits::getTextHeight() const noexcept { return copies[0].getHeight(); }

bool Credits::needsScrolling() const noexcept { return getTextHeight() > getHeight(); }

double Credits::now() const
{
    if (clock)
        return clock();
    if (auto* manager = RefreshManager::getInstanceIfExists())
        return manager->getElapsedTime();
    return lastTime;
}

void Credits::setSpeed (double pixelsPerSecond)
{
    speed = pixelsPerSecond;
    applySpeed();
}

void Credits::applySpeed()
{
    // Re-anchored where the text stands, so a change makes no jump.
    const double t = now();
    phase.startPhase = phase.getPhase (t);
    phase.phaseOffset = 0.0;
    phase.startTime = t;
    const int height = getTextHeight();
    phase.frequency = height > 0 ? speed / (double) height : 0.0;
}

void Credits::refresh (double elapsedMilliseconds)
{
    lastTime = elapsedMilliseconds;
    const double p = phase.getPhase (elapsedMilliseconds);
    const int height = getTextHeight();
    const int newOffset = mode == 1
        ? (int) std::lround ((std::sin (2.0 * juce::MathConstants<double>::pi * p - juce::MathConstants<double>::halfPi) + 1.0)
                             / 2.0 * (double) (height - getHeight()))
        : (int) std::lround (p * (double) height);
    if (newOffset != offset)
    {
        offset = newOffset;
        placeCopies();
        if (isShowing())
            repaint();
    }
}

void Credits::placeCopies()
{
    const int width = juce::jmax (0, getWidth() - 2 * margin);
    const int height = getTextHeight();
    const bool scrolling = needsScrolling();
    const int top = scrolling ? 0 : (getHeight() - height) / 2;
    copies[0].setBounds (margin, top - offset, width, height);
    copies[1].setBounds (margin, top + height - offset, width, height);
    copies[1].setVisible (scrolling);
}

void Credits::resized()
{
    const int width = juce::jmax (0, getWidth() - 2 * margin);
    for (auto& copy : copies)
        copy.setSize (width, copy.getHeight());
    applySpeed();
    if (needsScrolling())
    {
        phase.startTime = now();
        setRefreshing (true);
    }
    else
    {
        pauseTime = now();
        setRefreshing (false);
    }
    placeCopies();
    repaint();
}

//==============================================================================
AboutComponent::AboutComponent (const juce::String& creditsText, juce::Rectangle<int> area,
                                const juce::String& versionLabelText, juce::Colour c)
    : colour (c), credits (std::make_unique<Credits> (creditsText, c)), creditsArea (area)
{
    versionLabel.setName ("about comp version label");
    versionLabel.setFont (juce::Font (10.0f));
    setUpTextLine (versionLabel, juce::Justification::topLeft);
    versionLabel.setColour (juce::Label::textColourId, colour);
    versionLabel.setText (versionLabelText, juce::dontSendNotification);
    versionLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (versionLabel);
    versionLabel.setVisible (versionLabelText.isNotEmpty());

    addChildComponent (updateChecker);
    updateChecker.onAnswerShown = [this] { resized(); };
    if (const auto id = programUpdateId(); id.isNotEmpty())
        setProgramUpdateCheck (id, program::getProgramVersion().toString (true, true));
    addChildComponent (pluginUpdateChecker);
    addAndMakeVisible (*credits);
    // Only its parts take presses: one on its empty area reaches the window.
    setInterceptsMouseClicks (false, true);
}

AboutComponent::~AboutComponent() = default;

juce::Label* AboutComponent::findLabel (const juce::String& text) const
{
    for (const auto& entry : labels)
        if (entry.first->getName() == text)
            return entry.first.get();
    return nullptr;
}

void AboutComponent::addLabel (const juce::String& text, juce::Rectangle<int> area)
{
    if (findLabel (text) != nullptr)
        return;
    auto label = std::make_unique<juce::Label> (text, text);
    label->setFont (juce::Font (10.0f));
    label->setColour (juce::Label::textColourId, colour);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*label);
    labels.emplace_back (std::move (label), area);
    resized();
}

void AboutComponent::addImageLink (const juce::URL& url, const juce::Image& picture, const juce::String& text,
                                   juce::Rectangle<int> area)
{
    auto link = std::make_unique<ImageHyperlinkComponent> (url, picture, text, colour, false);
    link->setSingleClick (true);
    addAndMakeVisible (*link);
    links.emplace_back (std::move (link), area);
    resized();
}

void AboutComponent::addPluginUpdateCheck (const juce::String& applicationId, const juce::String& versionText,
                                           juce::Rectangle<int> area)
{
    if (applicationId.isEmpty())
        return;
    pluginUpdateChecker.setRequest (applicationId, versionText);
    pluginCheckArea = area;
    pluginUpdateChecker.setVisible (true);
    resized();
}

void AboutComponent::setProgramUpdateCheck (const juce::String& applicationId, const juce::String& versionText)
{
    hasProgramCheck = applicationId.isNotEmpty();
    updateChecker.setRequest (applicationId, versionText);
    updateChecker.setVisible (hasProgramCheck);
    resized();
}

void AboutComponent::setTextArea (juce::Rectangle<int> area)
{
    textArea = area;
    resized();
}

juce::Rectangle<int> AboutComponent::getTextArea() const
{
    if (! textArea.isEmpty())
        return textArea;
    return { 10, 6, juce::jmax (0, getWidth() - 20), juce::jmax (0, creditsArea.getY() - 12) };
}

void AboutComponent::windowShowingChanged()
{
    updateChecker.showingChanged();
    pluginUpdateChecker.showingChanged();
}

void AboutComponent::resized()
{
    // The lines stack: each as tall as its text, none beyond the area.
    auto lines = getTextArea();
    if (versionLabel.getText().isNotEmpty())
    {
        // The version is one line; a longer one takes at most half, leaving room for the answer.
        const int height = juce::jmin (hasProgramCheck ? lines.getHeight() / 2 : lines.getHeight(),
                                       wrappedTextHeight (versionLabel.getText(), versionLabel.getFont(), lines.getWidth()));
        versionLabel.setBounds (lines.removeFromTop (height));
        lines.removeFromTop (juce::jmin (lineGap, lines.getHeight()));
    }
    if (hasProgramCheck)
        updateChecker.setBounds (lines.withHeight (updateChecker.fitHeight (lines.getWidth(), lines.getHeight())));
    pluginUpdateChecker.setBounds (pluginCheckArea);
    credits->setBounds (creditsArea);
    for (auto& [link, area] : links)
        link->setBounds (area);
    for (auto& [label, area] : labels)
        label->setBounds (area);
}

//==============================================================================
namespace
{
AboutComponent* findAboutComponent (juce::Component* c)
{
    if (c == nullptr)
        return nullptr;
    if (auto* found = dynamic_cast<AboutComponent*> (c))
        return found;
    for (auto* child : c->getChildren())
        if (auto* found = findAboutComponent (child))
            return found;
    return nullptr;
}
}

AboutWindow::AboutWindow (juce::Component* c, const juce::Image& picture)
    : juce::TopLevelWindow (TRANS ("About"), false), content (c), about (findAboutComponent (c)), background (picture)
{
    setDropShadowEnabled (false);
    setWantsKeyboardFocus (true);
    if (background.isValid())
        setSize (background.getWidth(), background.getHeight());
    else
        setSize (420, 420);
    centreWithSize (getWidth(), getHeight());
    if (content != nullptr)
    {
        // Its empty area lets presses through to the window, which hides.
        content->setInterceptsMouseClicks (false, true);
        content->setBounds (getLocalBounds());
        addAndMakeVisible (*content);
    }
}

AboutWindow::~AboutWindow()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    if (content != nullptr)
        removeChildComponent (content.get());
}

void AboutWindow::hide()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
    setVisible (false);
}

void AboutWindow::paint (juce::Graphics& g)
{
    if (background.isValid())
    {
        g.drawImageAt (background, 0, 0);
        return;
    }
    const auto bounds = getLocalBounds();
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.darker (0.2f), 0.0f, 0.0f,
                                             juce::Colours::black.brighter (0.5f), 0.0f, (float) bounds.getBottom(), false));
    g.fillRect (bounds);
    g.setColour (juce::Colour (0xFFD3D3D3));
    g.drawRect (bounds, 1);
}

void AboutWindow::mouseDown (const juce::MouseEvent& e)
{
    if (! isVisible())
        return;
    // A press on one of its buttons (a picture link, the update link) is theirs.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::Button*> (c) != nullptr && isParentOf (c))
            return;
    hide();
}

bool AboutWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
    {
        hide();
        return true;
    }
    return false;
}

void AboutWindow::visibilityChanged()
{
    juce::TopLevelWindow::visibilityChanged();
    if (about != nullptr)
        about->windowShowingChanged();
}

void AboutWindow::inputAttemptWhenModal()
{
    hide();
}
}
