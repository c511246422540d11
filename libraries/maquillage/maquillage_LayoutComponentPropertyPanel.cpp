#include "maquillage_LayoutComponentPropertyPanel.h"

#include "maquillage_LayoutComponent.h"

namespace maquillage
{
//==============================================================================
ComponentTextProperty::ComponentTextProperty (const juce::String& name, int maxChars, const juce::String& initialText,
                                              bool editable)
    : juce::TextPropertyComponent (name, maxChars, false, editable), text (initialText)
{
    refresh();
}

void ComponentTextProperty::showText (const juce::String& newText)
{
    text = newText;
    refresh();
}

void ComponentTextProperty::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    refresh();
    sendChangeMessage();
}

//==============================================================================
ComponentFontSizeProperty::ComponentFontSizeProperty (const juce::String& name, double initialValue)
    : juce::SliderPropertyComponent (name, minimum, maximum, 1.0, skew), value (initialValue)
{
    refresh();
}

void ComponentFontSizeProperty::setValue (double newValue)
{
    if (newValue == value)
        return;
    value = newValue;
    refresh();
    sendChangeMessage();
}

//==============================================================================
ColourEditorComponent::ColourEditorComponent (bool canReset) : canResetToDefault (canReset) {}

ColourEditorComponent::~ColourEditorComponent() { closeChooser(); }

void ColourEditorComponent::paint (juce::Graphics& g)
{
    const auto colour = getColour();
    g.fillAll (juce::Colour (0xff808080));
    g.fillCheckerBoard (getLocalBounds().reduced (2).toFloat(), 10.0f, 10.0f,
                        juce::Colour (0xffdddddd).overlaidWith (colour), juce::Colours::white.overlaidWith (colour));
    g.setColour (juce::Colours::white.overlaidWith (colour).contrasting());
    g.setFont (juce::Font ((float) getHeight() * 0.6f, juce::Font::bold));
    g.drawFittedText (colour.toDisplayString (true), getLocalBounds().reduced (2, 1), juce::Justification::centred, 1);
}

void ColourEditorComponent::mouseDown (const juce::MouseEvent&) { openChooser(); }

ColourEditorComponent::ColourSelectorComp* ColourEditorComponent::openChooser()
{
    closeChooser();
    // The popup places itself on a screen: without one there is nowhere to show it.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return nullptr;
    auto content = std::make_unique<ColourSelectorComp> (*this, canResetToDefault);
    chooser = content.get();
    box = &juce::CallOutBox::launchAsynchronously (std::move (content), getScreenBounds(), nullptr);
    return chooser.getComponent();
}

void ColourEditorComponent::closeChooser()
{
    // The framework deletes the box (and the chooser in it) once its modal
    // state has ended; the chooser then no longer reaches this editor.
    if (auto* b = box.getComponent())
    {
        b->setVisible (false);
        b->exitModalState (0);
    }
    box = nullptr;
    chooser = nullptr;
}

ColourEditorComponent::ColourSelectorComp::ColourSelectorComp (ColourEditorComponent& o, bool reset)
    : owner (&o),
      canReset (reset),
      selector (juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop
                    | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace,
                4, 7)
{
    selector.setName ("Colour");
    selector.setCurrentColour (o.getColour());
    addAndMakeVisible (selector);
    selector.addChangeListener (this);

    if (canReset)
    {
        addAndMakeVisible (resetButton);
        resetButton.onClick = [this]
        {
            if (auto* editor = owner.getComponent())
            {
                editor->resetToDefault();
                selector.setCurrentColour (editor->getColour(), juce::dontSendNotification);
            }
        };
    }
    setSize (chooserWidth, chooserHeight);
}

ColourEditorComponent::ColourSelectorComp::~ColourSelectorComp() { selector.removeChangeListener (this); }

void ColourEditorComponent::ColourSelectorComp::resized()
{
    if (canReset)
    {
        selector.setBounds (0, 0, getWidth(), getHeight() - 30);
        resetButton.setBounds (10, getHeight() - 26, getWidth() - 20, 22);
    }
    else
    {
        selector.setBounds (getLocalBounds());
    }
}

void ColourEditorComponent::ColourSelectorComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* editor = owner.getComponent(); editor != nullptr && selector.getCurrentColour() != editor->getColour())
        editor->setColour (selector.getCurrentColour());
}

//==============================================================================
ColourPropertyComponent::ColourPropertyComponent (const juce::String& name, juce::Colour initial, juce::Colour def,
                                                  bool initialIsDefault, bool canReset)
    : juce::PropertyComponent (name, 25),
      colour (initial),
      defaultColour (def),
      isDefaultColour (initialIsDefault),
      editor (*this, canReset)
{
    addAndMakeVisible (editor);
}

void ColourPropertyComponent::setColour (juce::Colour newColour)
{
    if (newColour == colour && ! isDefaultColour)
        return;
    colour = newColour;
    isDefaultColour = false;
    refresh();
    sendChangeMessage();
}

void ColourPropertyComponent::resetToDefault()
{
    colour = defaultColour;
    isDefaultColour = true;
    refresh();
    sendChangeMessage();
}

//==============================================================================
namespace propertyPanelRows
{
using DescribedStyle = LayoutComponentDescribedStyle;

enum class PanelRowKind
{
    id,
    text,
    dataSource,
    commandId,
    script,
    styleText,
    styleLength,
    styleBool,
    styleAlignment,
    styleRepeat,
    styleFont,
    styleColour,
    displayed
};
}

struct LayoutComponentPropertyPanel::RowDefinition
{
    using PanelRowKind = propertyPanelRows::PanelRowKind;
    using DescribedStyle = propertyPanelRows::DescribedStyle;

    const char* section;
    const char* label;
    PanelRowKind kind;
    const char* keyword = nullptr;
    int maxChars = 1000;
    LayoutComponent::Script script = LayoutComponent::onClick;
    StyleProperty<StyleLength> DescribedStyle::*length = nullptr;
    StyleProperty<int> DescribedStyle::*keywordIndex = nullptr;
    StyleProperty<bool> DescribedStyle::*flag = nullptr;
    StyleProperty<juce::Colour> DescribedStyle::*colour = nullptr;
    bool canReset = false;
    StyleProperty<int> LayoutComponentDisplayedStyle::*bound = nullptr;
};

namespace propertyPanelRows
{
using RowDef = LayoutComponentPropertyPanel::RowDefinition;
using K = PanelRowKind;

constexpr const char* general = "general";
constexpr const char* action = "action";
constexpr const char* described = "described style";
constexpr const char* displayed = "displayed style";

RowDef panelStyleText (const char* label, const char* keyword) { return { described, label, K::styleText, keyword }; }

RowDef panelLength (const char* label, const char* keyword, StyleProperty<StyleLength> DescribedStyle::*member)
{
    return { .section = described, .label = label, .kind = K::styleLength, .keyword = keyword, .length = member };
}

RowDef panelColour (const char* label, const char* keyword, StyleProperty<juce::Colour> DescribedStyle::*member, bool reset)
{
    return { .section = described, .label = label, .kind = K::styleColour, .keyword = keyword, .colour = member,
             .canReset = reset };
}

RowDef panelScript (const char* label, LayoutComponent::Script s)
{
    return { .section = action, .label = label, .kind = K::script, .script = s };
}

RowDef panelBound (const char* label, StyleProperty<int> LayoutComponentDisplayedStyle::*member)
{
    return { .section = displayed, .label = label, .kind = K::displayed, .bound = member };
}

const std::vector<RowDef>& panelRowDefinitions()
{
    static const std::vector<RowDef> definitions = {
        { .section = general, .label = "ID", .kind = K::id, .maxChars = 100 },
        { .section = general, .label = "text", .kind = K::text, .maxChars = 100 },

        { .section = action, .label = "dataSource", .kind = K::dataSource },
        panelScript ("onClick", LayoutComponent::onClick),
        panelScript ("onDblClick", LayoutComponent::onDblClick),
        panelScript ("onMouseEnter", LayoutComponent::onMouseEnter),
        panelScript ("onMouseExit", LayoutComponent::onMouseExit),
        panelScript ("onMouseDrag", LayoutComponent::onMouseDrag),
        panelScript ("onValueChanges", LayoutComponent::onValueChanged),
        panelScript ("onSubmit", LayoutComponent::onSubmit),
        { .section = action, .label = "commandId", .kind = K::commandId },
        panelScript ("onDropped", LayoutComponent::onDropped),

        panelLength ("X", "x", &DescribedStyle::x),
        panelLength ("Y", "y", &DescribedStyle::y),
        panelLength ("Width", "width", &DescribedStyle::width),
        panelLength ("Height", "height", &DescribedStyle::height),
        panelStyleText ("X positioning", "xPositionning"),
        panelStyleText ("Y positioning", "yPositionning"),
        panelStyleText ("font family", "font-family"),
        { .section = described, .label = "font height", .kind = K::styleFont, .keyword = "font-height" },
        panelStyleText ("font style", "font-style"),
        panelColour ("text color", "color", &DescribedStyle::color, false),
        panelColour ("text color (active)", "color-active", &DescribedStyle::colorActive, false),
        panelColour ("text color (disabled)", "color-disabled", &DescribedStyle::colorDisabled, false),
        { .section = described, .label = "text align", .kind = K::styleAlignment, .keyword = "text-align",
          .keywordIndex = &DescribedStyle::textAlign },
        panelStyleText ("text elipsis", "text-elipsis"),
        panelColour ("background color", "background-color", &DescribedStyle::backgroundColor, true),
        panelColour ("background color active", "background-color-active", &DescribedStyle::backgroundColorActive, true),
        panelColour ("background color gradient", "background-color-gradient", &DescribedStyle::backgroundColorGradient,
                     true),
        panelColour ("background color gradient active", "background-color-gradient-active",
                     &DescribedStyle::backgroundColorGradientActive, true),
        panelStyleText ("background image", "background-image"),
        panelStyleText ("background image active", "background-image-active"),
        panelStyleText ("background image map", "background-image-map"),
        { .section = described, .label = "background image align", .kind = K::styleAlignment,
          .keyword = "background-align", .keywordIndex = &DescribedStyle::backgroundAlign },
        { .section = described, .label = "background image repeat", .kind = K::styleRepeat,
          .keyword = "background-repeat", .keywordIndex = &DescribedStyle::backgroundRepeat },
        panelColour ("border color", "border-color", &DescribedStyle::borderColor, false),
        panelStyleText ("border top", "border-top"),
        panelStyleText ("border bottom", "border-bottom"),
        panelStyleText ("border left", "border-left"),
        panelStyleText ("border right", "border-right"),
        panelStyleText ("margin top", "margin-top"),
        panelStyleText ("margin bottom", "margin-bottom"),
        panelStyleText ("margin left", "margin-left"),
        panelStyleText ("margin right", "margin-right"),
        panelStyleText ("padding top", "padding-top"),
        panelStyleText ("padding bottom", "padding-bottom"),
        panelStyleText ("padding left", "padding-left"),
        panelStyleText ("padding right", "padding-right"),
        { .section = described, .label = "stretch button image", .kind = K::styleBool,
          .keyword = "button-stretchImage", .flag = &DescribedStyle::buttonStretchImage },
        panelStyleText ("button image map", "button-map"),
        panelStyleText ("button slice count", "button-slice-count"),
        panelStyleText ("button normal image", "button-normal"),
        panelStyleText ("button mask image", "button-mask"),
        panelStyleText ("stretch over image", "button-over"),
        panelStyleText ("stretch down image", "button-down"),
        panelStyleText ("stretch down/over image", "button-down-over"),

        panelBound ("X", &LayoutComponentDisplayedStyle::x),
        panelBound ("Y", &LayoutComponentDisplayedStyle::y),
        panelBound ("Width", &LayoutComponentDisplayedStyle::width),
        panelBound ("Height", &LayoutComponentDisplayedStyle::height),
    };
    return definitions;
}

/** Whether a length text reads as a length: a keyword, a whole number of
    percent, or a whole number of pixels with or without "px". Anything else
    would read as 0 pixels and collapse the component on a typing slip. */
bool panelIsLengthText (const juce::String& text)
{
    const auto t = text.trim();
    if (t == "auto" || t == "children" || t == "text")
        return true;
    auto number = t.endsWithChar ('%') ? t.dropLastCharacters (1) : t.endsWith ("px") ? t.dropLastCharacters (2) : t;
    if (number.startsWithChar ('-') || number.startsWithChar ('+'))
        number = number.substring (1);
    return number.isNotEmpty() && number.containsOnly ("0123456789");
}

/** The row's text as loaded from the component. */
juce::String panelRowText (const RowDef& def, LayoutComponent& c)
{
    const auto& style = c.getDescribedStyle();
    switch (def.kind)
    {
        case K::id: return c.getIdentifier();
        case K::text: return c.getText();
        case K::dataSource: return c.getDataSourceName();
        case K::commandId: return c.getCommandId();
        case K::script: return c.getScript (def.script);
        // The unit is not shown: a designer reads the number.
        case K::styleLength: return juce::String ((style.*def.length).get().value);
        case K::styleBool: return (style.*def.flag).get() ? "1" : "0";
        case K::styleAlignment: return alignmentToText ((style.*def.keywordIndex).get());
        case K::styleRepeat: return repeatToText ((style.*def.keywordIndex).get());
        case K::displayed: return juce::String ((c.getDisplayedStyle().*def.bound).get());
        case K::styleText:
        case K::styleFont:
        case K::styleColour: break;
    }
    return style.getPropertyText (def.keyword);
}
}

//==============================================================================
LayoutComponentPropertyPanel::LayoutComponentPropertyPanel() : juce::PropertyPanel ("properties")
{
    setMessageWhenEmpty ("No component picked");
}

LayoutComponentPropertyPanel::~LayoutComponentPropertyPanel() { forgetRows(); }

void LayoutComponentPropertyPanel::forgetRows()
{
    // An edit still on its way belongs to the component shown so far.
    for (const auto& row : rows)
        row.broadcaster->dispatchPendingMessages();
    for (const auto& row : rows)
        row.broadcaster->removeChangeListener (this);
    rows.clear();
    clear();
}

void LayoutComponentPropertyPanel::setComponent (LayoutComponent* c)
{
    forgetRows();
    component = c;
    if (c != nullptr)
        loadRows();
}

void LayoutComponentPropertyPanel::loadRows()
{
    using namespace propertyPanelRows;
    auto& c = *component;
    juce::Array<juce::PropertyComponent*> sectionRows;
    const char* section = nullptr;
    auto flush = [&]
    {
        if (section != nullptr && ! sectionRows.isEmpty())
            addSection (section, sectionRows, true);
        sectionRows.clear();
    };

    for (const auto& def : panelRowDefinitions())
    {
        if (section == nullptr || juce::String (section) != def.section)
        {
            flush();
            section = def.section;
        }

        juce::PropertyComponent* editor = nullptr;
        juce::ChangeBroadcaster* broadcaster = nullptr;
        if (def.kind == K::styleFont)
        {
            auto* slider = new ComponentFontSizeProperty (def.label, c.getDescribedStyle().fontHeight.get());
            editor = slider;
            broadcaster = slider;
        }
        else if (def.kind == K::styleColour)
        {
            const auto& property = c.getDescribedStyle().*def.colour;
            auto* colour = new ColourPropertyComponent (def.label, property.get(), juce::Colour(), ! property.isSet(),
                                                        def.canReset);
            editor = colour;
            broadcaster = colour;
        }
        else
        {
            auto* text = new ComponentTextProperty (def.label, def.maxChars, panelRowText (def, c),
                                                    def.kind != K::displayed);
            editor = text;
            broadcaster = text;
        }
        broadcaster->addChangeListener (this);
        rows.push_back ({ &def, editor, broadcaster });
        sectionRows.add (editor);
    }
    flush();
}

juce::PropertyComponent* LayoutComponentPropertyPanel::findRow (const juce::String& section, const juce::String& label) const
{
    for (const auto& row : rows)
        if (section == row.def->section && label == row.def->label)
            return row.editor;
    return nullptr;
}

void LayoutComponentPropertyPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (const auto& row : rows)
        if (row.broadcaster == source)
        {
            apply (row);
            return;
        }
}

void LayoutComponentPropertyPanel::apply (const Row& row)
{
    using namespace propertyPanelRows;
    auto* c = component.getComponent();
    if (c == nullptr)
        return;
    const auto& def = *row.def;
    auto& style = c->getDescribedStyle();
    const auto* textRow = dynamic_cast<const ComponentTextProperty*> (row.editor);
    const auto text = textRow != nullptr ? textRow->getText() : juce::String();

    switch (def.kind)
    {
        case K::id: c->setName (text); break;
        case K::text: c->setText (text); break;
        case K::dataSource:
            c->disconnectDataSource();
            c->setDataSourceName (text);
            c->connectDataSource();
            break;
        case K::commandId: c->setCommandId (text); break;
        case K::script: c->setScript (def.script, text); break;
        case K::displayed: break;
        case K::styleLength:
            if (panelIsLengthText (text))
                style.setProperty (def.keyword, text.trim());
            break;
        case K::styleBool:
            // The row shows the flag as 1 or 0: both read back as they show.
            style.setProperty (def.keyword, text.trim() == "1" ? juce::String ("true") : text);
            break;
        case K::styleText:
        case K::styleAlignment:
        case K::styleRepeat: style.setProperty (def.keyword, text); break;
        case K::styleFont:
            if (auto* slider = dynamic_cast<ComponentFontSizeProperty*> (row.editor))
                style.fontHeight.assign (slider->getValue());
            break;
        case K::styleColour:
            if (auto* colour = dynamic_cast<ColourPropertyComponent*> (row.editor))
            {
                auto& property = style.*def.colour;
                if (colour->isDefault())
                    property = StyleProperty<juce::Colour>::withDefault (juce::Colour());
                else
                    property.assign (colour->getColour());
            }
            break;
    }
    // The row shows what the component now holds, also when the text was
    // refused or read otherwise than typed.
    if (auto* t = dynamic_cast<ComponentTextProperty*> (row.editor))
        t->showText (panelRowText (def, *c));
    if (def.kind == K::displayed)
        return;
    c->reapplyStyleToContent();
    c->repaint();
}
}
