#include <druvo/preferences/druvo_AudioRoutingDisplay.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/device/druvo_RoutingPresets.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/widgets/druvo_Palette.h>

#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>
#include <skarn/skarn_GraphicsHelpers.h>

#include <algorithm>


namespace druvo
{
const std::array<int, 3>& outputOrderForMode (int mode)
{
    static const std::array<std::array<int, 3>, 6> rows { {
        { 1, 2, 3 }, { 1, 3, 2 }, { 2, 1, 3 }, { 2, 3, 1 }, { 3, 1, 2 }, { 3, 2, 1 } } };
    return rows[(size_t) (mode >= 0 && mode < 6 ? mode : 0)];
}

//==============================================================================
AudioRoutingConfigDisplay::AudioRoutingConfigDisplay (SessionRoutingAudioProcessor* r, settings::SettingsManager* s)
    : routing (r != nullptr ? r : Session::routingConfig()),
      followsSession (r == nullptr),
      settings (s != nullptr ? s : program::getSettings())
{
    outputChannels.fill (-1);
    const int numSources = RoutingPresets::numSources, numOutputs = RoutingPresets::numDestinations;
    sourceHighlights.assign ((size_t) numSources / 2, 0);
    outputHighlights.assign ((size_t) numOutputs / 2, 0);

    if (routing != nullptr)
        routes = routing->getRouting();
    links.resize ((size_t) numSources);
    linkColours.assign ((size_t) numSources, juce::Colours::transparentBlack);
    baseColour = Palette::orange();

    if (routing != nullptr)
        routing->addChangeListener (this);

    for (int i = 0; i < numSources / 2; ++i)
    {
        sources.push_back (std::make_unique<StereoSlotComponent> (getSourceName (i), false));
        addAndMakeVisible (*sources.back());
        sources.back()->addListener (this);
    }
    for (int j = 0; j < numOutputs / 2; ++j)
    {
        outputs.push_back (std::make_unique<StereoSlotComponent> (getOutputName (j), true));
        addAndMakeVisible (*outputs.back());
        outputs.back()->addListener (this);
    }
    updatePaths();
    repaint();
}

AudioRoutingConfigDisplay::~AudioRoutingConfigDisplay()
{
    // The running session's router may have gone first (the preferences
    // window can outlive the session at shut-down).
    if (routing != nullptr && (! followsSession || Session::routingConfig() == routing))
        routing->removeChangeListener (this);
    for (auto* list : { &sources, &outputs })
        for (auto& slot : *list)
            slot->removeListener (this);
}

void AudioRoutingConfigDisplay::setRouting (const juce::BigInteger& active)
{
    const int mode = settings != nullptr ? settings->getValue (SettingIds::outputChannelOrder).getInt() : 0;
    const auto& row = outputOrderForMode (mode);
    outputChannels.fill (-1);
    int k = 0;
    for (int c = 0; c <= active.getHighestBit() && k < 6; ++c)
        if (active[c])
        {
            outputChannels[(size_t) (2 * (row[(size_t) (k / 2)] - 1) + k % 2)] = c + 1;
            ++k;
        }
    updateOutputLabels();
}

void AudioRoutingConfigDisplay::setPageColour (juce::Colour colour)
{
    pageColour = colour;
    repaint();
}

void AudioRoutingConfigDisplay::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (routing != nullptr)
        routes = routing->getRouting();
    updatePaths();
    repaint();
}

void AudioRoutingConfigDisplay::slotHovered (StereoSlotComponent& slot, bool l, bool r)
{
    const int code = l && r ? 3 : (l ? 1 : (r ? 2 : 0));
    const auto mark = [&] (std::vector<std::unique_ptr<StereoSlotComponent>>& slots, std::vector<int>& highlights)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].get() == &slot)
            {
                std::fill (highlights.begin(), highlights.end(), 0);
                highlights[i] = code;
                return true;
            }
        return false;
    };
    if (! mark (sources, sourceHighlights) && ! mark (outputs, outputHighlights))
        return;
    updatePaths();
    repaint();
}

void AudioRoutingConfigDisplay::slotExited (StereoSlotComponent&)
{
    std::fill (sourceHighlights.begin(), sourceHighlights.end(), 0);
    std::fill (outputHighlights.begin(), outputHighlights.end(), 0);
    updatePaths();
    repaint();
}

juce::String AudioRoutingConfigDisplay::getSourceName (int pair)
{
    static const char* const names[] = { "MASTER", "CUE", "A", "B", "C", "D" };
    return pair >= 0 && pair < 6 ? names[pair] : "??";
}

juce::String AudioRoutingConfigDisplay::getOutputName (int pair) const
{
    if (pair < 0 || pair > 2 || outputChannels[(size_t) (2 * pair)] < 0 || outputChannels[(size_t) (2 * pair + 1)] < 0)
        return "--";
    return TRANS ("Output") + " " + juce::String (pair + 1);
}

void AudioRoutingConfigDisplay::updateOutputLabels()
{
    for (size_t j = 0; j < outputs.size(); ++j)
        outputs[j]->setName (getOutputName ((int) j));
}

void AudioRoutingConfigDisplay::updatePaths()
{
    std::vector<bool> used (links.size(), false);
    const auto covers = [] (int highlight, int side) { return highlight == 3 || highlight == side + 1; };
    for (const auto& [source, output] : routes)
    {
        // The configuration numbers the cue pair first, the display shows the master first.
        const int a = source < 4 ? (source + 2) % 4 : source;
        const int sourcePair = a / 2, sourceSide = a % 2, outputPair = output / 2, outputSide = output % 2;
        if (a < 0 || a >= (int) links.size() || sourcePair >= (int) sources.size() || outputPair < 0
            || outputPair >= (int) outputs.size())
            continue;
        auto& from = *sources[(size_t) sourcePair];
        auto& to = *outputs[(size_t) outputPair];
        SlotComponent& fromBox = sourceSide == 0 ? static_cast<SlotComponent&> (from.getLeft()) : from.getRight();
        SlotComponent& toBox = outputSide == 0 ? static_cast<SlotComponent&> (to.getLeft()) : to.getRight();
        skarn::drawConnectionLines (fromBox, toBox, *this, links[(size_t) a]);
        const bool lit = covers (sourceHighlights[(size_t) sourcePair], sourceSide)
                         || covers (outputHighlights[(size_t) outputPair], outputSide);
        linkColours[(size_t) a] = fromBox.getColour().withAlpha (lit ? 1.0f : 0.7f);
        used[(size_t) a] = true;
    }
    for (size_t i = 0; i < links.size(); ++i)
        if (! used[i])
            links[i].clear();
}

void AudioRoutingConfigDisplay::resized()
{
    const int w = getWidth(), h = getHeight();
    border = 3.0f;
    linkWidth = 1.5f;
    topBox = { 0, 5, w, 62 };
    bottomBox = { 0, h - 67, w, 62 };
    const auto place = [w] (std::vector<std::unique_ptr<StereoSlotComponent>>& slots, int y)
    {
        const int n = (int) slots.size();
        if (n == 0)
            return;
        const int gap = (int) (w / (n * 5.25));
        const int slotWidth = (w - gap * (n + 1)) / n;
        for (int i = 0; i < n; ++i)
            slots[(size_t) i]->setBounds (gap + i * (gap + slotWidth), y, slotWidth, 38);
    };
    place (sources, h - 55);
    place (outputs, 17);
    topTitle = { w / 2 - w / 6, 0, w / 3, 10 };
    bottomTitle = { w / 2 - w / 6, h - 10, w / 3, 10 };
    updatePaths();
    repaint();
}

void AudioRoutingConfigDisplay::paintBox (juce::Graphics& g, juce::Rectangle<int> box, juce::Rectangle<int> title,
                                          bool gapOnTop, const juce::String& text) const
{
    const auto b = box.toFloat();
    const juce::ColourGradient gradient (baseColour.overlaidWith (juce::Colours::black.withAlpha (0.1f)), b.getTopLeft(),
                                         baseColour.overlaidWith (juce::Colours::black.withAlpha (0.5f)), b.getBottomRight(),
                                         true);
    g.setGradientFill (gradient);
    // The frame, with a gap in one edge under the title.
    const float t = border;
    const float gapLeft = (float) title.getX(), gapRight = (float) title.getRight();
    const float edgeY = gapOnTop ? b.getY() : b.getBottom() - t;
    const float otherY = gapOnTop ? b.getBottom() - t : b.getY();
    g.fillRect (b.getX(), otherY, b.getWidth(), t);
    g.fillRect (b.getX(), edgeY, gapLeft - b.getX(), t);
    g.fillRect (gapRight, edgeY, b.getRight() - gapRight, t);
    g.fillRect (b.getX(), b.getY(), t, b.getHeight());
    g.fillRect (b.getRight() - t, b.getY(), t, b.getHeight());
    g.setFont (juce::Font ((float) juce::jmax (1, title.getHeight())));
    g.drawFittedText (text, title.reduced (1, 0), juce::Justification::centred, 1, 0.7f);
}

void AudioRoutingConfigDisplay::paint (juce::Graphics& g)
{
    paintBox (g, topBox, topTitle, true, "SOUNDCARD");
    paintBox (g, bottomBox, bottomTitle, false, "TANDRO MIXER");
    for (size_t i = 0; i < links.size(); ++i)
    {
        if (links[i].isEmpty())
            continue;
        g.setColour (juce::Colours::black);
        g.strokePath (links[i], juce::PathStrokeType (linkWidth + 1.5f));
        g.setColour (linkColours[i]);
        g.strokePath (links[i], juce::PathStrokeType (linkWidth));
    }
}
} // namespace druvo
