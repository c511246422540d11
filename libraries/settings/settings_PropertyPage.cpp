#include <settings/settings_PropertyPage.h>
#include <settings/settings_SettingsLabel.h>

namespace settings
{
PropertyPage::PropertyPage() = default;

PropertyPage::~PropertyPage()
{
    // The two arrays delete the row labels and components.
    components.clear (true);
    labels.clear (true);
}

void PropertyPage::addProperty (const juce::String& name, const juce::String& tooltip,
                                std::unique_ptr<juce::Component> owned, int32_t newRowHeight)
{
    rowHeight = newRowHeight;
    auto* component = components.add (owned.release());

    auto* label = labels.add (new SettingsLabel (name, name + juce::translate (":")));
    label->setTooltip (tooltip);

    addAndMakeVisible (*label);
    addAndMakeVisible (*component);
    layoutRows();
}

void PropertyPage::layoutRows()
{
    const int width = getWidth();
    const int h = juce::jmin (rowHeight, 20);
    const int pitch = 2 * h;
    const int half = (width - 20) / 2;

    for (int i = 0; i < components.size(); ++i)
    {
        const int y = 10 + i * pitch;
        labels[i]->setBounds (10, y, half, pitch);

        if (width - half - 21 < 0)
            continue;

        auto* component = components[i];
        if (dynamic_cast<juce::ComboBox::Listener*> (component) != nullptr)
        {
            component->setBounds (half, y + pitch / 4 + 3, half, h);
        }
        else if (component->getWidth() > 0 && component->getHeight() > 0)
        {
            component->setBoundsToFit ({ half, y + pitch / 4, width - half - 20, h },
                                       juce::Justification::centredRight, false);
        }
    }
}

//==============================================================================
SearchablePropertyPage::SearchablePropertyPage()
{
    searchEditor.setTextToShowWhenEmpty (juce::translate ("Search"), juce::Colour (0xFF555555));
    searchEditor.addListener (this);
    addAndMakeVisible (searchEditor);
}

SearchablePropertyPage::~SearchablePropertyPage()
{
    searchEditor.removeListener (this);
    removeChildComponent (&searchEditor);
}

void SearchablePropertyPage::setSearchText (const juce::String& text)
{
    searchEditor.setText (text, false);
    textEditorTextChanged (searchEditor);
}

void SearchablePropertyPage::textEditorTextChanged (juce::TextEditor&)
{
    searchText = searchEditor.getText();
    searchWords.clear();
    searchWords.addTokens (searchText, " \t\r\n", "\"");
    layoutRows();
}

void SearchablePropertyPage::layoutRows()
{
    const int width = getWidth();
    searchEditor.setBounds (10, 10, width - 20, 20);

    const int inner = width - 20;
    const int h = juce::jmin (rowHeight, 20);
    int y = 40;

    for (int i = 0; i < components.size(); ++i)
    {
        auto& label = *labels[i];
        auto& component = *components[i];

        if (matches (label, component))
        {
            label.setVisible (true);
            component.setVisible (true);
            label.setBounds (10, y, inner / 2, h);
            component.setBounds (inner / 2, y, inner - inner / 2, h);
            y += rowHeight;
        }
        else
        {
            label.setVisible (false);
            component.setVisible (false);
        }
    }
}

bool SearchablePropertyPage::matches (juce::Label& label, juce::Component& component)
{
    if (searchText.isEmpty())
        return false;

    auto allIn = [this] (const juce::String& text)
    {
        for (const auto& word : searchWords)
            if (word.isNotEmpty() && ! text.containsIgnoreCase (word))
                return false;
        return true;
    };

    return allIn (component.getName()) || allIn (label.getText()) || allIn (label.getTooltip());
}
} // namespace settings
