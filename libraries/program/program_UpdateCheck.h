#pragma once

// The update-check protocol: a form-encoded POST of "action", "applicationId"
// and "version" to the update endpoint, answered by an XML document with the
// optional elements "error", "message" and "update" ("version", "description",
// "link"), whose texts are form-escaped UTF-8.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace program
{
struct UpdateRequest
{
    juce::String endpoint;       // the update-check address (http or https)
    juce::String applicationId;
    juce::String version;        // numeric form with channel, e.g. 2.3.0.3
};

struct UpdateAnswer
{
    bool failed = false;          // no XML answer could be read
    bool updateAvailable = false;
    juce::String applicationId;   // the id asked for, when an update is offered
    juce::String version;
    juce::String description;
    juce::String link;
    juce::String message;
    juce::String error;
};

/** "+" becomes a blank, "%" and two hexadecimal digits the byte they give,
    and the bytes are read as UTF-8 (Latin-1 when they are not valid UTF-8).
    A "%" without two hexadecimal digits after it stays as it is. */
juce::String decodeAnswerText (const juce::String& text);

/** Reads an answer document; no document (or no root element) means failed. */
UpdateAnswer parseUpdateAnswer (const juce::String& documentText);

/** The endpoint with the request's form parameters. */
juce::URL makeUpdateUrl (const UpdateRequest& request);

/** True for an absolute http or https address with a host. */
bool isWebLink (const juce::String& link);

/** Opens a web address in the user's browser: "xdg-open" with the address as
    its one argument, never through a shell (an address from the network may
    hold ";", "$(" or "`"). False, and nothing started, for anything that is
    not a web address. */
bool openWebLink (const juce::String& link);

/** A cancellable POST of one request. cancel() may be called from any thread,
    also before or during perform(); a cancelled request answers failed. */
class UpdateCheck
{
public:
    UpdateCheck() = default;
    UpdateAnswer perform (const UpdateRequest& request);
    void cancel();

private:
    juce::CriticalSection lock;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;

    JUCE_DECLARE_NON_COPYABLE (UpdateCheck)
};
}
