#include "mapped_PresetSelector.h"

namespace mapping
{
namespace
{
using PresetSelected = core::NullaryNotification<MappingPreset, MappingPresetListener, &MappingPresetListener::presetSelected>;
using PresetOptionsChanged = core::NullaryNotification<MappingPreset, MappingPresetListener, &MappingPresetListener::presetOptionsChanged>;
} // namespace

void MappingPresetNotifier::notifyPresetSelected (MappingPreset* preset) { notify (preset, PresetSelected()); }
void MappingPresetNotifier::notifyPresetOptionsChanged (MappingPreset* preset) { notify (preset, PresetOptionsChanged()); }

//==============================================================================
PresetListModel::PresetListModel (IdentifiablePresetListAdaptor* adaptorToOwn) : adaptor (adaptorToOwn) {}

PresetListModel::~PresetListModel() = default;

void PresetListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    if (row < 0 || row >= getNumRows())
        return;
    // An id the adaptor cannot resolve has no name to show and cannot be picked.
    auto* preset = adaptor->getPreset (ids[(size_t) row]);
    if (preset == nullptr)
        return;
    g.fillAll (isSelected ? juce::Colour (selectedColour) : juce::Colours::white);
    g.setColour (isSelected ? juce::Colours::white : juce::Colours::black);
    g.drawText (preset->getName(), 0, 0, width, height, juce::Justification::centred, false);
}

MappingPreset* PresetListModel::presetAt (int row) const
{
    return row >= 0 && row < (int) ids.size() ? adaptor->getPreset (ids[(size_t) row]) : nullptr;
}

void PresetListModel::selectedRowsChanged (int lastRowSelected)
{
    if (! quiet)
        select (presetAt (lastRowSelected));
}

void PresetListModel::select (MappingPreset* preset)
{
    if (preset == selected)
        return;
    selected = preset;
    notifyPresetSelected (preset);
}

int PresetListModel::indexOf (juce::int64 id) const
{
    const auto it = std::find (ids.begin(), ids.end(), id);
    return it != ids.end() ? (int) (it - ids.begin()) : -1;
}

int PresetListModel::getSelectedIndex() const { return selected != nullptr ? indexOf (selected->getId()) : -1; }

void PresetListModel::setPresets (const std::vector<juce::int64>& newIds)
{
    ids = newIds;
    if (selected != nullptr && indexOf (selected->getId()) >= 0)
        return;
    MappingPreset* first = nullptr;
    for (auto id : ids)
        if ((first = adaptor->getPreset (id)) != nullptr)
            break;
    select (first);
}

//==============================================================================
PresetSelector::PresetSelector (PresetListModel* modelToUse)
    : listBox (std::make_unique<juce::ListBox> (juce::String(), modelToUse)), title ({}, TRANS ("Available Presets")), model (modelToUse)
{
    layout.setSpacing (5, 5);
    listBox->setWantsKeyboardFocus (false);
    addAndMakeVisible (title);
    addAndMakeVisible (*listBox);
    layout.addComponent (&title, 20);
    layout.addComponent (listBox.get());
    if (model != nullptr)
        model->addListener (this);
}

PresetSelector::~PresetSelector()
{
    if (model != nullptr)
        model->removeListener (this);
}

void PresetSelector::resized() { layout.layOut (getLocalBounds()); }

void PresetSelector::presetSelected (MappingPreset*)
{
    if (model == nullptr)
        return;
    // The list box would tell the model again: its selection is set quietly.
    model->setQuiet (true);
    listBox->deselectAllRows();
    listBox->updateContent();
    if (const int row = model->getSelectedIndex(); row >= 0)
        listBox->selectRow (row, false, true);
    model->setQuiet (false);
    listBox->repaint();
}

//==============================================================================
PresetOptionsEditor::PresetOptionsEditor (PresetOptionsViewport& owner) : viewport (owner)
{
    layout.setBorders (5, 5);
    layout.setSpacing (10, 10);
}

PresetOptionsEditor::~PresetOptionsEditor() { release(); }

void PresetOptionsEditor::release()
{
    layout.clear();
    for (auto* e : shown)
    {
        e->removeListener (&viewport);
        removeChildComponent (e);
    }
    shown.clear();
}

void PresetOptionsEditor::setPreset (MappingPreset* preset)
{
    if (preset == current)
        return;
    release();
    if (preset != nullptr)
        for (int i = 0; i < preset->getNumOptionEditors(); ++i)
            if (auto* e = preset->getOrCreateOptionEditor (i))
            {
                e->addListener (&viewport);
                addAndMakeVisible (e);
                layout.addComponent (e);
                shown.push_back (e);
            }
    current = preset;
    if (current == nullptr)
        return;
    auto& view = viewport.getViewport();
    const int n = (int) shown.size();
    const int width = n * editorWidth;
    const int height = view.getHeight() - (n > 3 ? view.getScrollBarThickness() : 0);
    // The framework's viewport shows no position left of its content, so a
    // strip narrower than the view is centred inside a view-wide editor.
    const int offset = width < view.getWidth() ? (view.getWidth() - width) / 2 : 0;
    strip = { offset, 0, width, juce::jmax (0, height) };
    setSize (juce::jmax (width, view.getWidth()), strip.getHeight());
    layout.layOut (strip);
}

void PresetOptionsEditor::resized() { layout.layOut (strip); }

//==============================================================================
PresetOptionsViewport::PresetOptionsViewport()
    : title ({}, TRANS ("Preset Options")), editor (new PresetOptionsEditor (*this)), viewport (std::make_unique<juce::Viewport>())
{
    viewport->setViewedComponent (editor, true);
    viewport->setScrollBarsShown (false, true);
    addAndMakeVisible (title);
    addAndMakeVisible (*viewport);
}

PresetOptionsViewport::~PresetOptionsViewport()
{
    cancelPendingUpdate();
    viewport.reset();
}

void PresetOptionsViewport::paint (juce::Graphics& g)
{
    const auto colour = isColourSpecified (juce::ListBox::backgroundColourId) ? findColour (juce::ListBox::backgroundColourId)
                                                                        : getLookAndFeel().findColour (juce::ListBox::backgroundColourId);
    g.setColour (colour);
    g.fillRect (viewport->getBounds());
}

void PresetOptionsViewport::resized()
{
    title.setBounds (0, 0, getWidth(), 20);
    viewport->setBounds (0, 25, getWidth(), getHeight() - 25);
}

void PresetOptionsViewport::handleAsyncUpdate() { notifyPresetOptionsChanged (editor->getPreset()); }
} // namespace mapping
