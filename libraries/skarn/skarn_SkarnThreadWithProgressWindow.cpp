#include <skarn/skarn_SkarnThreadWithProgressWindow.h>
#include <core/core_MessageThread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace skarn
{
namespace
{
constexpr int maxMessageLength = 2048;
constexpr float messageFontHeight = 15.0f;
constexpr int pollIntervalMs = 100;

bool anyAlwaysOnTopWindowShowing()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            if (c->isAlwaysOnTop() && c->isShowing())
                return true;

    return false;
}

std::mutex testHoldsLock;
juce::StringArray testHolds;
juce::String testHeldAt;

/** The file the program under its test probe reads its holds from; none otherwise. */
juce::File testHoldFile()
{
    const auto probe = juce::SystemStats::getEnvironmentVariable ("TANDRO_TEST_PROBE", {});
    const auto hold = juce::SystemStats::getEnvironmentVariable ("TANDRO_TEST_HOLD", {});
    if (probe.isEmpty() || hold.isEmpty() || ! juce::File::isAbsolutePath (hold))
        return {};
    return juce::File (hold);
}

bool testHoldAsked (const juce::String& name)
{
    {
        const std::scoped_lock held (testHoldsLock);
        if (testHolds.contains (name))
            return true;
    }
    const auto file = testHoldFile();
    if (file == juce::File() || ! file.existsAsFile())
        return false;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.trim();
    return lines.contains (name);
}

void tellTestHold (const juce::String& name)
{
    const auto file = testHoldFile();
    if (file == juce::File())
        return;
    const auto told = file.getSiblingFile (file.getFileName() + ".held");
    if (name.isEmpty())
        told.deleteFile();
    else
        told.replaceWithText (name + "\n", false, false, "\n");
}
}

//==============================================================================
SkarnThreadWithProgressWindow::SkarnThreadWithProgressWindow (const juce::String& titleText,
                                                              bool hasCancelButton,
                                                              int stopTimeOutMs)
    : juce::Thread ("Skarn Progress Window"),
      title (titleText),
      stopTimeOut (stopTimeOutMs)
{
    window = std::make_unique<ProgressWindow> (title, juce::String(), shownProgress, hasCancelButton);
    window->centreWithSize (400, 150);
    window->onCancel = [this] { cancelRequested(); };
}

SkarnThreadWithProgressWindow::~SkarnThreadWithProgressWindow()
{
    stopTimer();
    cancelPendingUpdate();

    // The work is asked to end and waited for; it is never killed.
    if (! stopWorker (stopTimeOut))
        stopWorker (-1);

    window.reset();
}

bool SkarnThreadWithProgressWindow::stopWorker (int timeOutMs)
{
    signalThreadShouldExit();
    notify();
    return waitForThreadToExit (timeOutMs);
}

void SkarnThreadWithProgressWindow::cancelled() {}

void SkarnThreadWithProgressWindow::setTestHolds (const juce::StringArray& names)
{
    const std::scoped_lock held (testHoldsLock);
    testHolds = names;
}

juce::String SkarnThreadWithProgressWindow::getTestHeldAt()
{
    const std::scoped_lock held (testHoldsLock);
    return testHeldAt;
}

void SkarnThreadWithProgressWindow::holdForTest (const juce::String& name)
{
    if (threadShouldExit() || ! testHoldAsked (name))
        return;
    {
        const std::scoped_lock held (testHoldsLock);
        testHeldAt = name;
    }
    tellTestHold (name);
    while (! threadShouldExit())
        wait (20);
    tellTestHold ({});
    const std::scoped_lock held (testHoldsLock);
    testHeldAt = {};
}

bool SkarnThreadWithProgressWindow::runThread (juce::Thread::Priority priorityToUse)
{
    CORE_ASSERT_MESSAGE_THREAD;

    userCancelled = false;
    for (int i = 0; i < window->getNumButtons(); ++i)
        window->getButton (i)->setEnabled (true);

    // A popup menu still open as the window comes (opened between two steps
    // of a work, each behind its window) would stay on the screen above the
    // window and dead to the mouse while the keys went to the window: the
    // Escape meant for the menu cancelled the work. It goes first.
    juce::PopupMenu::dismissAllActiveMenus();

    if (! window->isVisible())
        window->centreWithSize (window->getWidth(), window->getHeight());

    startThread (priorityToUse);
    startTimer (pollIntervalMs);
    copyIntoWindow();

    const int result = window->runModalLoop();
    stopTimer();

    if (result != 0 && ! userCancelled)
    {
        userCancelled = true;
        cancelled();
    }

    // When the work does not end within the time-out it keeps running (the
    // destructor waits for it), and the run does not count as ended by
    // itself. After a cancel the window waited that time already.
    const bool workEnded = stopWorker (userCancelled ? 0 : stopTimeOut);

    window->setVisible (false);
    return ! userCancelled && result == 0 && workEnded;
}

void SkarnThreadWithProgressWindow::cancelRequested()
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (userCancelled || ! window->isCurrentlyModal (false))
        return;
    userCancelled = true;
    cancelledAt = juce::Time::getMillisecondCounter();
    cancelled();
    signalThreadShouldExit();
    notify();
    for (int i = 0; i < window->getNumButtons(); ++i)
        window->getButton (i)->setEnabled (false);
    window->setMessage (TRANS ("Cancelling..."));
    // Modal still (the work ends behind it, the box after it), but gone.
    if (goesAtCancel)
        window->leaveScreen();
}

void SkarnThreadWithProgressWindow::setProgress (double newProgress)
{
    const juce::ScopedLock sl (lock);
    progress = newProgress;
}

void SkarnThreadWithProgressWindow::setStatusMessage (const juce::String& newStatusMessage)
{
    const juce::ScopedLock sl (lock);
    status = newStatusMessage;
}

void SkarnThreadWithProgressWindow::setTitle (const juce::String& newTitle)
{
    const juce::ScopedLock sl (lock);
    title = newTitle;
}

double SkarnThreadWithProgressWindow::getProgress() const
{
    const juce::ScopedLock sl (lock);
    return progress;
}

juce::String SkarnThreadWithProgressWindow::getStatusMessage() const
{
    const juce::ScopedLock sl (lock);
    return status;
}

juce::String SkarnThreadWithProgressWindow::getTitle() const
{
    const juce::ScopedLock sl (lock);
    return title;
}

void SkarnThreadWithProgressWindow::triggerWindowUpdate()
{
    triggerAsyncUpdate();
}

void SkarnThreadWithProgressWindow::stopTimerAndHide()
{
    stopTimer();

    auto close = [w = juce::Component::SafePointer<ProgressWindow> (window.get())]
    {
        if (w != nullptr)
        {
            w->exitModalState (0);
            w->setVisible (false);
        }
    };

    if (core::isMessageThread())
        close();
    else
        juce::MessageManager::callAsync (close);
}

void SkarnThreadWithProgressWindow::copyIntoWindow()
{
    juce::String t, s;
    {
        const juce::ScopedLock sl (lock);
        t = title;
        s = status;
        shownProgress = progress;
    }

    window->setName (t);
    // Once cancelled, the window says so until it closes.
    if (! userCancelled)
        window->setMessage (s);
}

void SkarnThreadWithProgressWindow::timerCallback()
{
    const bool givenUp = userCancelled && stopTimeOut >= 0
                         && juce::Time::getMillisecondCounter() - cancelledAt >= (juce::uint32) stopTimeOut;
    if (! isThreadRunning() || givenUp)
    {
        stopTimer();
        copyIntoWindow();
        window->exitModalState (userCancelled ? 1 : 0);
        window->setVisible (false);
        return;
    }

    copyIntoWindow();
}

void SkarnThreadWithProgressWindow::handleAsyncUpdate()
{
    copyIntoWindow();
}

//==============================================================================
SkarnThreadWithProgressWindow::ProgressWindow::ProgressWindow (const juce::String& titleText,
                                                               const juce::String& messageText,
                                                               double& progressToShow,
                                                               bool hasCancelButton)
    : juce::TopLevelWindow (titleText, false)
{
    setAlwaysOnTop (anyAlwaysOnTopWindowShowing());
    addToDesktop();

    // An empty message becomes a blank so that the first real one counts as a change.
    message = " ";
    setMessage (messageText.isEmpty() ? juce::String (" ") : messageText);

    addProgressBar (progressToShow);

    if (hasCancelButton)
        addButton (TRANS ("Cancel"), 1,
                   juce::KeyPress (juce::KeyPress::returnKey),
                   juce::KeyPress (juce::KeyPress::escapeKey));

    constrainer.setMinimumOnscreenAmounts (0x10000, 0x10000, 0x10000, 0x10000);
    lookAndFeelChanged();
}

SkarnThreadWithProgressWindow::ProgressWindow::~ProgressWindow()
{
    for (auto* b : buttons)
        b->removeListener (this);
}

void SkarnThreadWithProgressWindow::ProgressWindow::leaveScreen()
{
    leftScreen = true;
    if (auto* peer = getPeer())
        peer->setVisible (false);
}

void SkarnThreadWithProgressWindow::ProgressWindow::visibilityChanged()
{
    // Hidden at the end of its run: the next run shows it.
    if (! isVisible())
        leftScreen = false;
}

void SkarnThreadWithProgressWindow::ProgressWindow::inputAttemptWhenModal()
{
    // Brought to the front it would come back on the screen.
    if (! leftScreen)
        juce::TopLevelWindow::inputAttemptWhenModal();
}

void SkarnThreadWithProgressWindow::ProgressWindow::setMessage (const juce::String& text)
{
    const auto cut = text.substring (0, maxMessageLength);

    if (cut == message)
        return;

    message = cut;
    updateLayout();
    repaint();
}

void SkarnThreadWithProgressWindow::ProgressWindow::addButton (const juce::String& name, int result,
                                                               const juce::KeyPress& key1,
                                                               const juce::KeyPress& key2)
{
    auto* b = buttons.add (new juce::TextButton (name, {}));
    buttonResults.add (result);
    b->setWantsKeyboardFocus (false);
    b->setMouseClickGrabsKeyboardFocus (false);

    if (key1.isValid())
        b->addShortcut (key1);
    if (key2.isValid())
        b->addShortcut (key2);

    b->addListener (this);
    b->changeWidthToFitText (getLookAndFeel().getAlertWindowButtonHeight());
    b->setSize (juce::jmax (80, b->getWidth() + 20), b->getHeight());

    addAndMakeVisible (b, 0);
    allComponents.add (b);
    updateLayout();
}

void SkarnThreadWithProgressWindow::ProgressWindow::addProgressBar (double& progressToShow)
{
    auto* bar = progressBars.add (new SkarnProgressBar (progressToShow));
    addAndMakeVisible (bar);
    allComponents.add (bar);
    updateLayout();
}

void SkarnThreadWithProgressWindow::ProgressWindow::updateLayout()
{
    ++layoutCount;

    const int w = getWidth();
    const int h = getHeight();

    int b = juce::roundToInt (0.95 * h);

    if (auto* first = buttons.getFirst())
    {
        first->setTopLeftPosition ((w - first->getWidth()) / 2, b - first->getHeight());
        b = first->getY();
    }

    int t = b;

    if (auto* bar = progressBars.getFirst())
    {
        bar->setBounds (juce::roundToInt (0.1 * w), b - 32, juce::roundToInt (0.8 * w), 22);
        t = bar->getY();
    }

    titleArea = { 10, 10, w - 20, 20 };

    juce::AttributedString text;
    text.setJustification (juce::Justification::centredTop);
    text.append (message, juce::Font (messageFontHeight), findColour (juce::AlertWindow::textColourId));
    textLayout.createLayout (text, (float) juce::jmax (1, w - 30));

    const int f = juce::roundToInt (textLayout.getHeight());
    const int y = f < t - 20 - 20 ? 30 + (t - 20 - f - 20) / 2 : 30;
    textArea = { 10, y, w - 20, f };
}

void SkarnThreadWithProgressWindow::ProgressWindow::resized()
{
    updateLayout();
}

void SkarnThreadWithProgressWindow::ProgressWindow::paint (juce::Graphics& g)
{
    const auto background = findColour (juce::AlertWindow::backgroundColourId);
    g.setGradientFill (juce::ColourGradient::vertical (background.brighter (0.1f), 0.0f,
                                                       background, (float) getHeight()));
    g.fillAll();

    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (juce::Font (messageFontHeight * 1.1f, juce::Font::bold));
    g.drawText (getName(), titleArea, juce::Justification::centred, true);

    textLayout.draw (g, textArea.toFloat());

    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (getLocalBounds(), 1);
}

bool SkarnThreadWithProgressWindow::ProgressWindow::keyPressed (const juce::KeyPress& key)
{
    for (int i = buttons.size(); --i >= 0;)
    {
        if (buttons.getUnchecked (i)->isRegisteredForShortcut (key))
        {
            buttons.getUnchecked (i)->triggerClick();
            return true;
        }
    }

    // Without a button the user may not interrupt the work: Escape is not used
    // (ending the window here would report the work as done while it still runs).

    if (key.isKeyCode (juce::KeyPress::returnKey) && buttons.size() == 1)
    {
        buttons.getUnchecked (0)->triggerClick();
        return true;
    }

    return false;
}

void SkarnThreadWithProgressWindow::ProgressWindow::buttonClicked (juce::Button* button)
{
    const int index = buttons.indexOf (static_cast<juce::TextButton*> (button));

    if (index >= 0 && buttonResults[index] == 1 && onCancel)
        onCancel();
    else if (index >= 0)
        exitModalState (buttonResults[index]);
}

void SkarnThreadWithProgressWindow::ProgressWindow::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void SkarnThreadWithProgressWindow::ProgressWindow::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, &constrainer);
}

void SkarnThreadWithProgressWindow::ProgressWindow::lookAndFeelChanged()
{
    const int windowFlags = getLookAndFeel().getAlertBoxWindowFlags();

    setUsingNativeTitleBar ((windowFlags & juce::ComponentPeer::windowHasTitleBar) != 0);
    setDropShadowEnabled (isOpaque() && (windowFlags & juce::ComponentPeer::windowHasDropShadow) != 0);
    updateLayout();
}

bool handToMessageThread (const std::function<void()>& work)
{
    if (core::isMessageThread())
    {
        work();
        return true;
    }
    // A hand-over left behind never starts; one that has started holds the
    // lock while it runs, so giving up waits for it.
    struct Handover
    {
        std::mutex lock;
        std::condition_variable finished;
        bool abandoned = false, done = false;
    };
    auto handover = std::make_shared<Handover>();
    juce::MessageManager::callAsync ([handover, &work]
                                     {
                                         const std::scoped_lock held (handover->lock);
                                         if (handover->abandoned)
                                             return;
                                         work();
                                         handover->done = true;
                                         handover->finished.notify_all();
                                     });
    std::unique_lock held (handover->lock);
    while (! handover->done)
    {
        if (juce::Thread::currentThreadShouldExit())
        {
            handover->abandoned = true;
            return false;
        }
        handover->finished.wait_for (held, std::chrono::milliseconds (50));
    }
    return true;
}

bool letMessageThreadTurn (int breathMs)
{
    if (core::isMessageThread())
        return true;
    // Behind what is queued now...
    if (! handToMessageThread ([] {}))
        return false;
    // ... and a moment for the loop to come round to the display's input.
    if (auto* thread = juce::Thread::getCurrentThread())
    {
        thread->wait (breathMs);
        return ! thread->threadShouldExit();
    }
    juce::Thread::sleep (breathMs);
    return true;
}
}
