#pragma once

#include <lube/objects/lube_Object.h>
#include <memory>
#include <juce_core/juce_core.h>

namespace juce { class Graphics; template <typename> class Rectangle; }

namespace lube
{
class ColumnWidths;
class Style;
class ValueViewer;

/** An object that draws itself. */
class Presentable : public ObjectInterface
{
public:
    /** Fills the widths that a table column needs to show the object. */
    virtual void getWidths (ColumnWidths& widths, const Style& style) const;

    virtual void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const = 0;

    /** A new viewer that the caller owns, or null. */
    virtual ValueViewer* createViewer() const;
};

inline void Presentable::getWidths (ColumnWidths&, const Style&) const {}
inline ValueViewer* Presentable::createViewer() const { return nullptr; }
}
