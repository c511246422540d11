#pragma once

// A controller: a reference-counted handle of one controller document.
// Built-in controllers are read-only documents compiled into the program;
// custom controllers are files of the user's controller folders.

#include "control_XmlControllerDocument.h"

#include <core/core_RefCounted.h>

namespace control
{
class Controller : public core::RefCounted
{
public:
    ~Controller() override = default;

    virtual ControllerDocument* getDocument() const = 0;
    virtual bool isBuiltin() const = 0;
    virtual void drawIcon (juce::Graphics& g, const juce::Rectangle<int>& area) = 0;
    virtual void drawOverlay (juce::Graphics&, const juce::Rectangle<int>&) {}

    int getId() const { return getDocument()->getId(); }
    /** A property of the document's description. */
    juce::String getProperty (int index) const { return getDocument()->getControllerInfo()->getProperty (index); }
};

class BuiltinController : public Controller
{
public:
    /** A read-only document parsed from the text. */
    BuiltinController (const char* text, int length);

    ControllerDocument* getDocument() const override { return document.get(); }
    bool isBuiltin() const override { return true; }
    /** The icon fitted into the square of the area's width at its top-left
        corner, never enlarged. */
    void drawIcon (juce::Graphics& g, const juce::Rectangle<int>& area) override;
    /** The built-in mark, covering the area with its proportions kept. */
    void drawOverlay (juce::Graphics& g, const juce::Rectangle<int>& area) override;

    /** The SVG text of the built-in mark; the data must stay valid for the
        program's life. Message thread, before any built-in controller is made. */
    static void setOverlayData (const void* data, int size);

private:
    std::unique_ptr<XmlControllerDocument> document;
    std::unique_ptr<juce::Drawable> overlay;
};

class CustomController : public Controller
{
public:
    /** A document bound to the file (loaded when it can be, else the empty
        skeleton of that kind). */
    CustomController (const juce::File& file, int kind);
    /** Bound to no file (there is no folder to keep it in): its saves fail. */
    explicit CustomController (int kind);

    ControllerDocument* getDocument() const override { return document.get(); }
    bool isBuiltin() const override { return false; }
    /** The icon centred in the area, reduced when needed, never enlarged. */
    void drawIcon (juce::Graphics& g, const juce::Rectangle<int>& area) override;

private:
    std::unique_ptr<XmlControllerDocument> document;
};
} // namespace control
