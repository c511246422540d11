#pragma once

// The drawing operations that the search box, the column browser and the thin
// resizer bars ask of their look-and-feel. A look-and-feel that does not offer
// them gets the plain drawing; the repository look-and-feel offers its own.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace stuff
{
class RepositoryViewDrawing
{
public:
    virtual ~RepositoryViewDrawing() = default;

    /** The button at the left of the search box that opens the column menu. */
    virtual std::unique_ptr<juce::Button> createSpotlightSearchButton() = 0;
    /** The button at the right of the search box that empties it. */
    virtual std::unique_ptr<juce::Button> createSpotlightClearButton() = 0;
    /** The background of the search box. */
    virtual void drawSpotlightBox (juce::Graphics& g, int width, int height, bool focused) = 0;
    /** The band behind the column headers of the column browser; the
        rectangles are those of the headers, one pixel wider each. */
    virtual void drawTableHeaderColumnLines (juce::Graphics& g, int width, int height,
                                             const juce::Array<juce::Rectangle<int>>& columns) = 0;
    /** A one-pixel resizer line. */
    virtual void drawSubtleResizerBar (juce::Graphics& g, int width, int height, bool vertical, bool mouseOver, bool dragging) = 0;
};

/** The look-and-feel's own drawing when it offers it (the repository
    look-and-feel's operations for one of those), else the plain one. */
RepositoryViewDrawing& getRepositoryViewDrawing (juce::LookAndFeel& lookAndFeel);
}
