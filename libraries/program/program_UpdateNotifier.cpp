#include "program_UpdateNotifier.h"

#include "program_ProgramSettings.h"
#include "program_Services.h"
#include "program_UpdateAlertWindow.h"
#include "program_Version.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace program
{
UpdateNotifier::UpdateNotifier (settings::SettingsManager* s)
    : Thread ("UpdateNotifier"), settings (s)
{
}

UpdateNotifier::~UpdateNotifier()
{
    // The request is aborted and the thread has ended before anything it uses goes.
    stop (1000);
    cancelPendingUpdate();
}

bool UpdateNotifier::start (const juce::String& id, const juce::String& versionText)
{
    if (id.isEmpty() || versionText.isEmpty() || endpoint.isEmpty())
        return false;
    // A thread that has handed its answer over may still be on its way out.
    if (isThreadRunning() && ! waitForThreadToExit (2000))
        return false;
    applicationId = id;
    version = versionText;
    retries = 0;
    started = startThread();
    return started;
}

void UpdateNotifier::stop (int timeoutMs)
{
    signalThreadShouldExit();
    check.cancel();
    if (! waitForThreadToExit (timeoutMs))
        waitForThreadToExit (-1);
    runEnd.waitAfterStop (started);
}

UpdateAnswer UpdateNotifier::getResult() const
{
    const juce::ScopedLock sl (resultLock);
    return result;
}

void UpdateNotifier::run()
{
    const core::ThreadRunEnd::Scope ending (runEnd);
    const UpdateRequest request { endpoint, applicationId, version };
    auto answer = check.perform (request);

    // An unreadable answer is asked again, here on this thread, twice at most.
    while (answer.failed && retries.load() < maximumRetries && ! threadShouldExit())
    {
        ++retries;
        answer = check.perform (request);
    }
    if (threadShouldExit())
        return;

    if (answer.updateAvailable)
        answer.applicationId = applicationId;
    {
        const juce::ScopedLock sl (resultLock);
        result = answer;
    }
    triggerAsyncUpdate();
}

void UpdateNotifier::handleAsyncUpdate()
{
    const auto answer = getResult();

    if (answer.error.isNotEmpty())
        showError (answer.error);

    if (answer.failed)
    {
        // Still unreadable after the repetitions: nothing to tell.
        answerHandled();
        return;
    }

    if (answer.updateAvailable && ! isOfferForgotten (answer.version))
    {
        if (isMainWindowMinimised())
        {
            // Offered again at the next start.
            answerHandled();
            return;
        }

        const auto versionTitle = Version::parse (answer.version).toString (true, false);
        switch (showUpdateOffer (versionTitle, answer.description))
        {
            case UpdateAlertWindow::download: openLink (answer.link); break;
            case UpdateAlertWindow::forget:   forgetOffer (answer.version); break;
            default: break;
        }
    }

    if (answer.message.isNotEmpty())
        showInformation (answer.message);

    answerHandled();
}

bool UpdateNotifier::isOfferForgotten (const juce::String& offeredVersion) const
{
    const auto key = getOfferKey (offeredVersion);
    const auto list = settings != nullptr ? ProgramSettings (*settings).getStrings (ProgramSettings::forgottenUpdatesVersion) : forgottenInMemory;
    return list.contains (key);
}

void UpdateNotifier::forgetOffer (const juce::String& offeredVersion)
{
    const auto key = getOfferKey (offeredVersion);
    if (settings == nullptr)
    {
        forgottenInMemory.add (key);
        return;
    }
    ProgramSettings programSettings (*settings);
    auto list = programSettings.getStrings (ProgramSettings::forgottenUpdatesVersion);
    list.add (key);
    programSettings.setStrings (ProgramSettings::forgottenUpdatesVersion, list);
}

bool UpdateNotifier::openLink (const juce::String& link)
{
    // Only a web address goes to the browser; anything else the server sends
    // (a file, a program, another scheme) is refused.
    if (! isWebLink (link))
    {
        juce::Logger::writeToLog ("Update link refused: " + link);
        return false;
    }
    return launchBrowser (link);
}

bool UpdateNotifier::launchBrowser (const juce::String& link)
{
    // The framework's launcher hands the address to a shell.
    return openWebLink (link);
}

void UpdateNotifier::showError (const juce::String& text)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Error"), text);
}

void UpdateNotifier::showInformation (const juce::String& text)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, TRANS ("Information"), text);
}

int UpdateNotifier::showUpdateOffer (const juce::String& versionTitle, const juce::String& description)
{
    UpdateAlertWindow window (versionTitle, description);
    return window.runModalLoop();
}

bool UpdateNotifier::isMainWindowMinimised() const
{
    if (auto* window = getMainWindow())
        if (auto* peer = window->getPeer())
            return peer->isMinimised();
    return false;
}
}
