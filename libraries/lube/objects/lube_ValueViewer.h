#pragma once

// Components that show one value: the viewer base holds a counted reference
// to the value and listens to it; a value it cannot show is refused. The
// three viewers by interface (presentable, pretty-printable, serialisable),
// the viewer that hands a value to the first of them that takes it, and the
// popup-menu item that shows a value through such a viewer. Message thread.

#include <lube/objects/lube_ValueEditor.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace lube
{
class ValueViewer : public ValueHolder<ValueViewerBinding>
{
public:
    ValueViewer() = default;
    ~ValueViewer() override = default;

    virtual bool canView (const Value&) const { return false; }

protected:
    bool accepts (const Value& v) const override { return canView (v); }
};

/** A framework component class made a value viewer: a surface over T, whose
    paint draws paintContent with the style in force (T's own paint unless
    overridden). */
template <class T>
class CustomValueViewer : public CustomSurface<T>, public ValueViewer
{
public:
    using CustomSurface<T>::CustomSurface;
};

/** Values whose type draws itself: through the viewer the type makes, or
    else the type's own painting. */
class PresentableValueViewer : public CustomValueViewer<juce::Component>
{
public:
    PresentableValueViewer();
    ~PresentableValueViewer() override;

    bool canView (const Value& v) const override { return v.isPresentable(); }
    void valueAttached() override;
    void valueDetached() override;
    void valueChanged (Value*) override;
    void resized() override;
    void paintContent (juce::Graphics& g, const Style& style) override;

    ValueViewer* getChildViewer() const noexcept { return child.get(); }

private:
    std::unique_ptr<ValueViewer> child;
};

/** Values shown as one line of text: the text is taken when a value is
    attached or changes, and dropped with it. */
class TextLineValueViewer : public CustomValueViewer<juce::Component>
{
public:
    TextLineValueViewer();
    ~TextLineValueViewer() override;

    void valueAttached() override;
    void valueDetached() override;
    void valueChanged (Value*) override { valueAttached(); }

    const juce::String& getText() const noexcept { return text; }

protected:
    virtual juce::String textOf (const Value& v) const = 0;

private:
    juce::String text;
};

/** Values with a display text, drawn inset by (3, 1). */
class PrettyPrintableValueViewer : public TextLineValueViewer
{
public:
    PrettyPrintableValueViewer() { setName ("PrettyPrintableValueViewer"); }

    bool canView (const Value& v) const override { return v.isPrettyPrintable(); }
    void paintContent (juce::Graphics& g, const Style& style) override;

protected:
    juce::String textOf (const Value& v) const override { return v.getPresentationText(); }
};

/** Values with a text form, drawn over the whole component. */
class SerializableValueViewer : public TextLineValueViewer
{
public:
    SerializableValueViewer() { setName ("SerializableValueViewer"); }

    bool canView (const Value& v) const override { return v.isSerializable(); }
    void paintContent (juce::Graphics& g, const Style& style) override;

protected:
    juce::String textOf (const Value& v) const override { return v.serialize(); }
};

/** Shows a value of any type through the first of its three viewers
    (presentable, pretty-printable, serialisable) that takes it. */
class AnyValueViewer : public CustomValueViewer<juce::Component>
{
public:
    AnyValueViewer();
    ~AnyValueViewer() override;

    /** Shows the first inner viewer that takes the value; false (nothing
        shown) when none does. */
    bool setModel (ValueRef v) override;
    void valueChanged (Value* value) override;
    void resized() override;

    /** The inner viewer shown, or null. */
    ValueViewer* getShownViewer() const noexcept { return shown; }
    PresentableValueViewer& getPresentableViewer() noexcept { return presentable; }
    PrettyPrintableValueViewer& getPrettyPrintableViewer() noexcept { return prettyPrintable; }
    SerializableValueViewer& getSerializableViewer() noexcept { return serializable; }

private:
    PresentableValueViewer presentable;
    PrettyPrintableValueViewer prettyPrintable;
    SerializableValueViewer serializable;
    ValueViewer* shown = nullptr;
};

/** One value as an item of a popup menu or a combo box: an any-value viewer
    fills it; neither takes clicks, so the menu item itself triggers. Counted
    by the menus that list it. */
class PopupValueViewer : public CustomValueViewer<juce::PopupMenu::CustomComponent>
{
public:
    PopupValueViewer();
    ~PopupValueViewer() override;

    /** Handed to the inner viewer; this one keeps no reference. */
    bool setModel (ValueRef v) override { return child.setValue (v); }
    void clearModel() override { child.clearValue(); }
    void getIdealSize (int&, int&) override {}
    void resized() override;

    AnyValueViewer& getChild() noexcept { return child; }
    /** A new viewer holding no value. */
    PopupValueViewer* clone() const { return new PopupValueViewer(); }

private:
    AnyValueViewer child;
};
}
