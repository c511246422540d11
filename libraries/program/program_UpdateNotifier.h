#pragma once

// Asks the update endpoint once per start whether a newer version exists and
// tells the user on the message thread: the server's error text, then the
// update offer (unless it was forgotten or the main window is minimised),
// then the server's information text. The request runs on the notifier's own
// thread, and so do its two repetitions after an unreadable answer.

#include "program_UpdateCheck.h"

#include <core/core_ThreadRunEnd.h>
#include <juce_events/juce_events.h>

namespace settings { class SettingsManager; }

namespace program
{
class UpdateNotifier : public juce::Thread,
                       private juce::AsyncUpdater
{
public:
    /** The settings keep the forgotten offers; may be null (then they are
        kept in memory only). */
    explicit UpdateNotifier (settings::SettingsManager* settings);
    ~UpdateNotifier() override;

    /** The update-check address; without one no request is made. */
    void setEndpoint (const juce::String& address) { endpoint = address; }
    const juce::String& getEndpoint() const noexcept { return endpoint; }

    /** Starts the request when the id, the version and the endpoint are all
        set; returns whether it started. */
    bool start (const juce::String& applicationId, const juce::String& version);

    /** Aborts a running request and waits for the thread (at most the time
        given, then for as long as the aborted transfer takes to unwind). */
    void stop (int timeoutMs = 1000);

    /** The answer of the last request (read on the message thread). */
    UpdateAnswer getResult() const;
    /** The number of repetitions the last request needed. */
    int getRetries() const noexcept { return retries.load(); }

    /** The key of an offer: the application id followed by the version text. */
    juce::String getOfferKey (const juce::String& offeredVersion) const { return applicationId + offeredVersion; }
    bool isOfferForgotten (const juce::String& offeredVersion) const;
    void forgetOffer (const juce::String& offeredVersion);

    /** Opens the link in the web browser, only when it is an http or https
        address. Returns whether it was handed to the browser. */
    virtual bool openLink (const juce::String& link);

    static constexpr int maximumRetries = 2;

protected:
    // What the user sees; tests replace these.
    virtual void showError (const juce::String& text);
    virtual void showInformation (const juce::String& text);
    /** Shows the offer modally; returns an UpdateAlertWindow::Result. */
    virtual int showUpdateOffer (const juce::String& versionTitle, const juce::String& description);
    virtual bool isMainWindowMinimised() const;
    /** Hands a checked web address to the system's browser. */
    virtual bool launchBrowser (const juce::String& link);
    /** Called after an answer was handled on the message thread. */
    virtual void answerHandled() {}

private:
    void run() override;
    void handleAsyncUpdate() override;

    settings::SettingsManager* settings;
    mutable juce::CriticalSection resultLock;
    UpdateAnswer result;
    juce::String applicationId;
    juce::String version;
    juce::String endpoint;
    std::atomic<int> retries { 0 };
    bool started = false;
    core::ThreadRunEnd runEnd;
    UpdateCheck check;
    juce::StringArray forgottenInMemory;

    JUCE_DECLARE_NON_COPYABLE (UpdateNotifier)
};
}
