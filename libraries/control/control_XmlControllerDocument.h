#pragma once

// A controller document that keeps its whole XML tree: root "main" with
// "version" and "controller" (its "id", "properties", "icon" and "mappings").
// Message thread.

#include "control_ControllerDocument.h"

namespace control
{
class XmlControllerDocument : public ControllerDocument
{
public:
    /** The empty skeleton of that kind, writable, bound to no file. */
    explicit XmlControllerDocument (int kind);
    /** Bound to the file, which is created empty when missing; a file that
        cannot be read leaves the empty skeleton of that kind, unchanged, so
        it is never overwritten. */
    XmlControllerDocument (const juce::File& file, int kind);
    /** Parsed from built-in text; kind unknown until the text names it. */
    XmlControllerDocument (const char* text, int length, bool readOnly);
    ~XmlControllerDocument() override;

    /** Replaces the tree by the text's; false (the tree becomes the empty
        skeleton, the id, info and mappings stay) when it is not a readable
        controller document. */
    bool parse (const juce::String& text);
    /** The empty skeleton tree; the id, info and mappings are not touched. */
    void createEmpty();

    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    /** Writes the document whole or not at all: into a temporary file
        beside the file, flushed and renamed over it, so an existing file
        stays as it was until the new one is whole and a failure leaves
        nothing behind. A link is followed (the file it names is replaced,
        the link stays); a folder, a FIFO or a device is left alone. */
    juce::Result saveDocument (const juce::File& file) override;
    /** The system's error number of the last save that failed (0 after one
        that succeeded, or when the failure had none). */
    int getLastSaveError() const noexcept { return lastSaveError; }
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File&) override {}

    int getKind() override;
    bool isReadOnly() const override { return readOnly; }

    /** The framework's memory-block base-64 text of the bytes, and back (false
        when the text is not of that form). */
    static juce::String encodeBase64 (const juce::MemoryBlock& data);
    static bool decodeBase64 (const juce::String& text, juce::MemoryBlock& out);

    /** "keyboard" 0, "midi" 1, anything else -1. */
    static int kindFromText (const juce::String& text);

private:
    std::unique_ptr<juce::XmlElement> root;
    int kind = unknownKind;
    bool readOnly = false;
    int lastSaveError = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XmlControllerDocument)
};
} // namespace control
