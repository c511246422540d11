#pragma once

// A controller mapping document: the controller's id, its description and its
// "mappings" element, bound to a file (custom controllers) or to none
// (built-in ones). A writable document saves itself 1000 ms after the first
// change it has not saved yet. Message thread.

#include "control_ControllerInfo.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace control
{
class ControllerDocument : public juce::FileBasedDocument, private juce::Timer
{
public:
    enum Kind { unknownKind = -1, keyboardKind = 0, midiKind = 1 };

    ControllerDocument();
    ~ControllerDocument() override;

    void changed() override;

    /** 0 keyboard, 1 MIDI, -1 unknown. */
    virtual int getKind() = 0;
    virtual bool isReadOnly() const = 0;

    int getId() const noexcept { return id; }
    /** Does not mark a change. */
    void setId (int newId) noexcept { id = newId; }

    ControllerInfo* getControllerInfo() const noexcept { return info.get(); }
    /** Takes a copy; a writable document is marked changed. */
    void setControllerInfo (const ControllerInfo* newInfo);

    /** The "mappings" element, never null. */
    juce::XmlElement* getMappings() const noexcept { return mappings.get(); }
    /** Takes a deep copy, without marking a change. */
    void setMappings (const juce::XmlElement& newMappings);
    juce::XmlElement* getInputMappings() const { return mappings->getChildByName ("input-mappings"); }
    juce::XmlElement* getOutputMappings() const { return mappings->getChildByName ("output-mappings"); }
    /** Replace that child by a deep copy; with markChanged, a writable
        document is marked changed. */
    void setInputMappings (const juce::XmlElement& element, bool markChanged);
    void setOutputMappings (const juce::XmlElement& element, bool markChanged);

    /** Saves to the document's file when it changed since the last save. */
    void flushPendingSave();
    /** Unbinds the document from its file and forgets its changes, so that no
        pending save writes the file again. */
    void unbindFile();

protected:
    /** Stops a running save timer and does its save: the most derived
        document's destructor calls it, while it can still save. */
    void saveIfTimerRunning();
    /** Marks the document changed and starts the save timer when it is not
        running, unless the document is read-only. */
    void markChanged();

    int id = 0;
    std::unique_ptr<ControllerInfo> info;
    std::unique_ptr<juce::XmlElement> mappings;

private:
    void timerCallback() override;
    void replaceChild (const char* name, const juce::XmlElement& element);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerDocument)
};
} // namespace control
