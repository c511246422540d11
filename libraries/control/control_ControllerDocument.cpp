#include "control_ControllerDocument.h"

namespace control
{
namespace
{
constexpr int saveDelayMs = 1000;

std::unique_ptr<juce::XmlElement> emptyMappings()
{
    auto m = std::make_unique<juce::XmlElement> ("mappings");
    m->createNewChildElement ("input-mappings");
    m->createNewChildElement ("output-mappings");
    return m;
}
} // namespace

ControllerDocument::ControllerDocument()
    : juce::FileBasedDocument (".mappings", "*.mappings;*.mappings.xml", "Import Mapping", "Export Mapping"),
      info (std::make_unique<ControllerInfo>()),
      mappings (emptyMappings())
{
}

ControllerDocument::~ControllerDocument()
{
    stopTimer();
}

void ControllerDocument::saveIfTimerRunning()
{
    if (! isTimerRunning())
        return;
    stopTimer();
    flushPendingSave();
}

void ControllerDocument::changed()
{
    juce::FileBasedDocument::changed();
}

void ControllerDocument::markChanged()
{
    if (isReadOnly())
        return;
    changed();
    // A running countdown already covers this change: restarted at every
    // change, it would put the save off while changes keep coming (a DJ
    // learning key after key), and a program killed then would lose them all.
    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

void ControllerDocument::setControllerInfo (const ControllerInfo* newInfo)
{
    info = std::make_unique<ControllerInfo> (newInfo);
    markChanged();
}

void ControllerDocument::setMappings (const juce::XmlElement& newMappings)
{
    mappings = std::make_unique<juce::XmlElement> (newMappings);
}

void ControllerDocument::replaceChild (const char* name, const juce::XmlElement& element)
{
    auto* copy = new juce::XmlElement (element);
    if (auto* old = mappings->getChildByName (name))
        mappings->replaceChildElement (old, copy);
    else
        mappings->addChildElement (copy);
}

void ControllerDocument::setInputMappings (const juce::XmlElement& element, bool markAsChanged)
{
    replaceChild ("input-mappings", element);
    if (markAsChanged)
        markChanged();
}

void ControllerDocument::setOutputMappings (const juce::XmlElement& element, bool markAsChanged)
{
    replaceChild ("output-mappings", element);
    if (markAsChanged)
        markChanged();
}

void ControllerDocument::flushPendingSave()
{
    if (hasChangedSinceSaved() && getFile() != juce::File())
        save (false, true);
}

void ControllerDocument::unbindFile()
{
    stopTimer();
    setFile ({});
    setChangedFlag (false);
}

void ControllerDocument::timerCallback()
{
    stopTimer();
    flushPendingSave();
}
} // namespace control
