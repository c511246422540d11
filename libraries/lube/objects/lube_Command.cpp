#include <lube/objects/lube_Command.h>

namespace lube
{
const char* const Status::okText = "OK";
const char* const Status::abortedText = "Aborted";

Status::Status (int resultCode, const juce::String& text)
    : CommandResult (resultCode), message (messageFor (resultCode, text))
{
}

juce::String Status::messageFor (int resultCode, const juce::String& text)
{
    if (resultCode == 0)
        return text;

    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || trimmed.equalsIgnoreCase (okText))
        return "Failed (code " + juce::String (resultCode) + ")";

    return text;
}

std::unique_ptr<Status> Status::ok() { return std::make_unique<Status> (0, okText); }

std::unique_ptr<Status> Status::aborted() { return std::make_unique<Status> (0, abortedText); }

std::unique_ptr<Status> Status::failure (int resultCode, const juce::String& whatFailed)
{
    return std::make_unique<Status> (resultCode, whatFailed);
}
}
