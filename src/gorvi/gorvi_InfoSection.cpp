#include <gorvi/gorvi_InfoSection.h>
#include <gorvi/gorvi_InfoLookAndFeel.h>

#include <stuff/stuff_ColumnNavigationPipeline.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryLookAndFeel.h>

#include <lube/objects/lube_PropertyNames.h>
#include <tracks/tracks_TrackProperties.h>

namespace gorvi
{
namespace
{
const juce::Identifier commandIdKey ("cmdId");
}

InfoSection::InfoSection() = default;

InfoSection::~InfoSection()
{
    stopListening();
    // The widgets go before the filters they are connected to.
    deleteAllChildren();
    fields.clear();
    batchEdits.clear();
    readers.clear();
    writers.clear();
}

void InfoSection::performAction (int) {}
void InfoSection::rowsChanged (stuff::Rows*) {}

void InfoSection::stopListening()
{
    if (heard != nullptr)
        heard->removeListener (&watcher);
    heard = nullptr;
}

void InfoSection::setRows (stuff::Rows* newRows)
{
    stopListening();
    heldRows = newRows;
    if (heldRows != nullptr)
    {
        // Row changes are told by the list at the bottom of the views.
        heard = dynamic_cast<stuff::NodeRows*> (const_cast<stuff::Rows*> (heldRows->getSourceRows()));
        if (heard != nullptr)
            heard->addListener (&watcher);
        rowsChanged (heldRows.get());
    }
    else
    {
        rowsReleased();
    }
    rowsPort.setReference (heldRows);
}

InfoValueViewer* InfoSection::addViewer (uint64_t property)
{
    core::Ref<stuff::RowsColumnValueReader> reader (new stuff::RowsColumnValueReader());
    reader->rows.connect (&rowsPort, true);
    reader->column.setValue (lube::getPropertyName (lube::Id (property)));
    readers[property] = reader.get();

    auto* viewer = new InfoValueViewer();
    viewer->valuePort.connect (&reader->value, true);
    viewer->setName (lube::getPropertyName (lube::Id (property)));
    addAndMakeVisible (viewer);
    fields.push_back ({ property, viewer, false });
    return viewer;
}

InfoValueEditor* InfoSection::addEditorOn (uint64_t property, stuff::RowsPort& source,
                                           std::map<uint64_t, core::Ref<pipes::Filter>>& readerMap)
{
    const auto name = lube::getPropertyName (lube::Id (property));
    core::Ref<stuff::RowsColumnValueReader> reader (new stuff::RowsColumnValueReader());
    reader->rows.connect (&source, true);
    reader->column.setValue (name);
    readerMap[property] = reader.get();

    auto* editor = new InfoValueEditor();
    editor->valuePort.connect (&reader->value, true);
    editor->editablePort.connect (&reader->editable, true);
    editor->setName (name);
    addAndMakeVisible (editor);
    fields.push_back ({ property, editor, true });

    core::Ref<stuff::RowsColumnValueWriter> writer (new stuff::RowsColumnValueWriter());
    writer->rows.connect (&source, true);
    writer->column.setValue (name);
    writer->value.connect (&editor->editedValuePort, false);
    writer->active.setValue (true);
    writers[property] = writer.get();
    return editor;
}

InfoValueEditor* InfoSection::addEditor (uint64_t property) { return addEditorOn (property, rowsPort, readers); }

core::Ref<stuff::ColumnValuesExtractor> InfoSection::makeValuesReader (uint64_t property, stuff::RowsPort& source, bool unique)
{
    core::Ref<stuff::ColumnValuesExtractor> extractor (new stuff::ColumnValuesExtractor());
    extractor->rows.connect (&source, true);
    extractor->column.setValue (lube::getPropertyName (lube::Id (property)));
    extractor->active.setValue (true);
    extractor->skipEmpty.setValue (true);
    extractor->unique.setValue (unique);
    extractor->sorted.setValue (false);
    extractor->withAll.setValue (false);
    return extractor;
}

void InfoSection::addBatchWrite (uint64_t property, BatchValuePortEditor* wrapper, lube::ValuePort& value, stuff::RowsPort& target)
{
    // The section writes on "Apply Changes" itself: a writer left switched on
    // after an apply would write the value into the next selection's rows.
    core::Ref<stuff::RowsColumnValueWriter> writer (new stuff::RowsColumnValueWriter());
    writer->rows.connect (&target, true);
    writer->column.setValue (lube::getPropertyName (lube::Id (property)));
    writer->value.connect (&value, false);
    writer->active.setValue (false);
    writers[property] = writer.get();
    batchEdits.push_back ({ property, wrapper, &value, &target });
}

template <class Widget>
Widget* InfoSection::feedValues (Widget* widget, uint64_t property, stuff::RowsPort& source, bool unique, bool extract,
                                 std::map<uint64_t, core::Ref<pipes::Filter>>& readerMap)
{
    auto extractor = makeValuesReader (property, source, unique);
    extractor->active.setValue (extract);
    readerMap[property] = extractor.get();
    widget->valuesPort.connect (&extractor->values, true);
    widget->setName (lube::getPropertyName (lube::Id (property)));
    return widget;
}

BatchValuePortViewer* InfoSection::addBatchViewer (uint64_t property, const juce::String& severalText, const juce::String& noValueText)
{
    auto* viewer = feedValues (new BatchValuePortViewer (severalText, noValueText), property, rowsPort, true, true, readers);
    addAndMakeVisible (viewer);
    fields.push_back ({ property, viewer, false });
    return viewer;
}

ValuesPortRepresentativesViewer* InfoSection::addRepresentativesViewer (uint64_t property, int rowsShown)
{
    auto* viewer = feedValues (new ValuesPortRepresentativesViewer (rowsShown, false), property, rowsPort, false, true, readers);
    addAndMakeVisible (viewer);
    fields.push_back ({ property, viewer, false });
    return viewer;
}

BatchValuePortEditor* InfoSection::addBatchRepresentativesEditor (uint64_t property, int rowsShown)
{
    auto* viewer = feedValues (new ValuesPortRepresentativesViewer (rowsShown, true), property, rowsPort, false, true, readers);
    auto* wrapper = new BatchValuePortEditor (viewer);
    wrapper->modifiedPort.connect (&viewer->pickedPort, true);
    addAndMakeVisible (wrapper);
    fields.push_back ({ property, viewer, true });
    addBatchWrite (property, wrapper, viewer->pickedValuePort, rowsPort);
    return wrapper;
}

BatchValuePortEditor* InfoSection::addBatchArtworkEditor (stuff::RowsPort& source, bool fromRows,
                                                          std::map<uint64_t, core::Ref<pipes::Filter>>& readerMap)
{
    const uint64_t property = tracks::property::artwork;
    auto* artwork = feedValues (new BatchArtworkEditor(), property, source, true, fromRows, readerMap);
    auto* wrapper = new BatchValuePortEditor (artwork);
    wrapper->modifiedPort.connect (&artwork->editedPort, true);
    addAndMakeVisible (wrapper);
    fields.push_back ({ property, artwork, true });
    addBatchWrite (property, wrapper, artwork->editedValuePort, source);
    return wrapper;
}

BatchValuePortEditor* InfoSection::addBatchEditorOn (uint64_t property, stuff::RowsPort& source,
                                                     std::map<uint64_t, core::Ref<pipes::Filter>>& readerMap)
{
    const auto name = lube::getPropertyName (lube::Id (property));
    core::Ref<stuff::RowsColumnValueReader> reader (new stuff::RowsColumnValueReader());
    reader->rows.connect (&source, true);
    reader->column.setValue (name);
    readerMap[property] = reader.get();

    auto* editor = new InfoValueEditor();
    editor->valuePort.connect (&reader->value, true);
    editor->editablePort.connect (&reader->editable, true);
    editor->setName (name);
    auto* wrapper = new BatchValuePortEditor (editor);
    wrapper->modifiedPort.connect (&editor->editedPort, true);
    addAndMakeVisible (wrapper);
    fields.push_back ({ property, editor, true });
    addBatchWrite (property, wrapper, editor->editedValuePort, source);
    return wrapper;
}

BatchValuePortEditor* InfoSection::addBatchEditor (uint64_t property) { return addBatchEditorOn (property, rowsPort, readers); }

int InfoSection::applyBatchEdits()
{
    if (auto shown = getRows(); shown == nullptr || shown->getSize().get() <= 0)
        return 0;
    int applied = 0;
    for (auto& edit : batchEdits)
    {
        if (! edit.wrapper->isModified() || ! mayWrite (edit))
            continue;
        const auto value = edit.value->getValue();
        auto target = edit.target->getReference();
        if (value.isVoid() || target == nullptr || target->getSize().get() <= 0)
            continue;
        edit.wrapper->applyPort.setValue (true);
        stuff::RowsColumnValueWriter::write (*target, lube::Id (edit.property), value);
        edit.wrapper->applyPort.setValue (false);
        ++applied;
    }
    return applied;
}

juce::String InfoSection::getShownText (const Field& field)
{
    if (auto* batch = dynamic_cast<BatchValuePortViewer*> (field.widget))
        return batch->getShownText();
    if (auto* representatives = dynamic_cast<ValuesPortRepresentativesViewer*> (field.widget))
        return representatives->getShownText();
    if (auto* artwork = dynamic_cast<BatchArtworkEditor*> (field.widget))
        return artwork->getEditor().getEdited().getPresentationText();
    if (field.editable)
        if (auto* editor = dynamic_cast<InfoValueEditor*> (field.widget))
            return editor->getEdited().getPresentationText();
    if (auto* viewer = dynamic_cast<InfoValueViewer*> (field.widget))
    {
        // The any-value viewer hands its value to the inner viewer it shows.
        if (auto* shown = viewer->getShownViewer(); shown != nullptr && shown->hasValue())
            return shown->getValue().getPresentationText();
        return viewer->hasValue() ? viewer->getValue().getPresentationText() : juce::String();
    }
    return {};
}

void InfoSection::refreshReaders()
{
    for (auto& [key, reader] : readers)
        reader->invalidate();
}

void InfoSection::rowChanged (stuff::Row* row, lube::Id column)
{
    if (heldRows == nullptr || row == nullptr || ! heldRows->containsId (row->getId()))
        return;
    if (auto found = readers.find (column.get()); found != readers.end())
        found->second->invalidate();
}

InfoSectionCommandRack* InfoSection::createCommandRack()
{
    auto* rack = new InfoSectionCommandRack (*this);
    addAndMakeVisible (rack);
    return rack;
}

babylon::LocalisedLabel* InfoSection::addFieldLabel (const juce::String& text)
{
    auto* label = new babylon::LocalisedLabel (text);
    label->setFont (juce::Font (14.0f, juce::Font::bold));
    label->setJustificationType (juce::Justification::bottomLeft);
    label->setBorderSize ({});
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    return label;
}

juce::Colour InfoSection::colourOr (int colourId, juce::Colour fallback) const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified (colourId))
            return c->findColour (colourId);
    auto& look = getLookAndFeel();
    return look.isColourSpecified (colourId) ? look.findColour (colourId) : fallback;
}

namespace
{
// The Info scheme's own values, for a section painted without it.
constexpr juce::uint32 sectionFallbackBackground = 0xFF0C0C0C, sectionFallbackLinesStart = 0xFF3C3C3C, sectionFallbackSeparator = 0xFF151515;
} // namespace

void InfoSection::paintBackground (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (colourOr (InfoSectionColourIds::backgroundGradientStart, juce::Colour (sectionFallbackBackground)), 0.0f, 0.0f,
                                             colourOr (InfoSectionColourIds::backgroundGradientStop, juce::Colour (sectionFallbackBackground)), w, h, false));
    g.fillAll();
    g.setColour (colourOr (stuff::RepositoryColourIds::separatorLine, juce::Colour (sectionFallbackSeparator)));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void InfoSection::paintSeparator (juce::Graphics& g, juce::Rectangle<int> spacer, bool onOwnRow)
{
    if (spacer.isEmpty() && spacer.getWidth() <= 0)
        return;
    const float x = (float) spacer.getX(), width = 0.75f * (float) spacer.getWidth();
    const int y = onOwnRow ? spacer.getY() : spacer.getY() + 1;
    g.setGradientFill (juce::ColourGradient (colourOr (InfoSectionColourIds::linesGradientStart, juce::Colour (sectionFallbackLinesStart)), x, 0.0f,
                                             colourOr (InfoSectionColourIds::linesGradientStop, juce::Colour (sectionFallbackBackground)), x + width, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (x, (float) y, width, 1.0f));
}

void InfoSection::paintContent (juce::Graphics& g, const lube::Style&) { paintBackground (g); }

//==============================================================================
InfoSectionCommandRack::InfoSectionCommandRack (InfoSection& owner) : section (owner)
{
    layout.setSpacing (gap, 0);
    layout.setBorders (0, 0);
    layout.addSpacer (0);
}

InfoSectionCommandRack::~InfoSectionCommandRack() = default;

int InfoSectionCommandRack::buttonWidthFor (const juce::String& translatedText)
{
    return juce::jmax (80, juce::Font (14.0f).getStringWidth (translatedText) + 10);
}

juce::TextButton* InfoSectionCommandRack::addCommand (const juce::String& text, int number)
{
    auto button = std::make_unique<juce::TextButton> (text, text);
    button->setButtonText (juce::translate (text));
    button->getProperties().set (commandIdKey, number);
    button->addListener (this);
    addAndMakeVisible (*button);
    layout.addComponent (button.get(), buttonWidthFor (button->getButtonText()));
    buttons.push_back (std::move (button));
    resized();
    return buttons.back().get();
}

void InfoSectionCommandRack::setCommandEnabled (int number, bool enabled)
{
    if (auto* found = findComponentWithProperty (this, commandIdKey, number, false))
        found->setEnabled (enabled);
}

void InfoSectionCommandRack::buttonClicked (juce::Button* button)
{
    section.performAction ((int) button->getProperties()[commandIdKey]);
}

void InfoSectionCommandRack::languageChanged (babylon::Localisation&)
{
    for (auto& b : buttons)
        layout.removeComponent (b.get());
    for (auto& b : buttons)
    {
        b->setButtonText (juce::translate (b->getName()));
        layout.addComponent (b.get(), buttonWidthFor (b->getButtonText()));
    }
    resized();
}

void InfoSectionCommandRack::resized() { layout.layOut (getLocalBounds()); }

//==============================================================================
juce::Component* findComponentWithProperty (juce::Component* component, const juce::Identifier& key, const juce::var& value,
                                            bool checkSelf)
{
    if (component == nullptr)
        return nullptr;
    if (checkSelf && component->getProperties().contains (key) && component->getProperties()[key] == value)
        return component;
    for (auto* child : component->getChildren())
        if (auto* found = findComponentWithProperty (child, key, value, true))
            return found;
    return nullptr;
}

void setReadOnly (juce::Component* component, bool readOnly)
{
    if (component != nullptr)
        component->setEnabled (! readOnly);
}
} // namespace gorvi
