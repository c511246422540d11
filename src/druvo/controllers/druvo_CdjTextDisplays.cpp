#include <druvo/controllers/druvo_CdjTextDisplays.h>
#include <druvo/controllers/druvo_CdjPlayer.h>

namespace druvo
{
namespace
{
constexpr int lineHeadingFlag = 0x10000;

/** The icon of a browse line on the line and text players; flags matching
    none of the rules give the fallback. */
int smallIconOf (int flags, int fallback) noexcept
{
    if ((flags & (128 | 64)) != 0)
        return 17;
    if ((flags & 1024) != 0)
        return 21;
    if ((flags & 512) != 0)
        return 16;
    return fallback;
}
} // namespace

//==============================================================================
// CDJ-850

void CDJ850_TextScroller::show (const juce::String& newText, int newIcon, int newIndent, bool isSelected, bool isHeading)
{
    if (shown && newText == text && newIcon == icon && newIndent == indent && isSelected == selected && isHeading == heading)
        return;
    shown = true;
    text = newText;
    icon = newIcon;
    indent = newIndent;
    selected = isSelected;
    heading = isHeading;
    stopTimer();
    position = -1;
    cycles = 0;
    if (heading)
    {
        write (text, icon, indent, selected, true);
        return;
    }
    width = icon == 0 ? 15 : 14;
    if (text.length() > width && selected)
    {
        scrollText = text + "     ";
        step();
        startTimer (1000);
        return;
    }
    write (text, icon, indent, selected, false); // the encoder cuts it
}

void CDJ850_TextScroller::step()
{
    const int length = scrollText.length();
    if (length == 0)
        return;
    const bool wrapped = position >= 0 && position + 1 >= length;
    position = wrapped ? 0 : position + 1;
    auto window = scrollText.substring (position, position + width);
    if (window.length() < width)
        window += text.substring (0, width - window.length());
    write (window, icon, indent, selected, false);
    if (wrapped)
        ++cycles;
}

void CDJ850_TextScroller::timerCallback()
{
    if (getTimerInterval() == 1000)
        startTimer (200);
    const int before = cycles;
    step();
    if (cycles == before)
        return;
    if (cycles >= 5)
        stopTimer(); // rests at its start
    else
        startTimer (1000);
}

Cdj850LineDisplay::Cdj850LineDisplay (CdjPlayerDevice& device)
{
    for (size_t i = 0; i < scrollers.size(); ++i)
        scrollers[i] = std::make_unique<CDJ850_TextScroller> (
            [&device, i] (const juce::String& text, int icon, int indent, bool selected, bool heading)
            { device.setLineStream ((int) i, cdj::lineStream (text, icon, indent, selected, heading)); });
}

int Cdj850LineDisplay::iconOf (int flags) noexcept
{
    const int icon = smallIconOf (flags, -1);
    if (icon >= 0)
        return icon;
    return (flags & lineHeadingFlag) != 0 ? 0 : 32;
}

void Cdj850LineDisplay::setBrowseLines (const std::vector<cdj::BrowseItem>& items, int selected)
{
    for (size_t i = 0; i < scrollers.size(); ++i)
    {
        if (i < items.size())
        {
            const auto& item = items[i];
            scrollers[i]->show (item.text, iconOf (item.flags), item.indent, (int) i == selected,
                                (item.flags & lineHeadingFlag) != 0);
        }
        else
        {
            scrollers[i]->show ({}, 32, 0, false, false);
        }
    }
}

void Cdj850LineDisplay::stop()
{
    for (auto& s : scrollers)
        s->stopTimer();
}

//==============================================================================
// CDJ-400

void CDJ400_TextScroller::show (const juce::String& newText, int newIcon)
{
    if (shown && newText == text && newIcon == icon)
        return;
    shown = true;
    text = newText;
    icon = newIcon;
    stopTimer();
    position = -1;
    atEnd = false;
    const int window = icon != 0 ? 10 : 12;
    if (text.length() <= window)
    {
        write (text, icon);
        return;
    }
    step();
    startTimer (2000);
}

void CDJ400_TextScroller::step()
{
    const int length = text.length();
    if (length == 0)
        return;
    position = (position + 1) % length;
    const auto rest = text.substring (position);
    write (rest, icon); // the writer cuts it to the window
    if (rest.length() == 1)
        atEnd = true;
}

void CDJ400_TextScroller::timerCallback()
{
    if (getTimerInterval() == 2000)
        startTimer (400);
    if (atEnd)
    {
        startTimer (2000);
        atEnd = false;
    }
    step();
}

Cdj400TextDisplay::Cdj400TextDisplay (CdjPlayerDevice& d)
    : device (d), scroller ([this] (const juce::String& text, int icon) { write (text, icon); })
{
}

int Cdj400TextDisplay::iconOf (int flags) noexcept
{
    if (flags == lineHeadingFlag)
        return 0;
    return smallIconOf (flags, 32);
}

void Cdj400TextDisplay::setBrowseText (const cdj::BrowseItem& item)
{
    browseText = item.text;
    browseIcon = iconOf (item.flags);
    redraw();
}

void Cdj400TextDisplay::setTrackText (int slot, const juce::String& text)
{
    if (slot < 1 || slot > 3)
        return;
    trackTexts[slot - 1] = text;
    redraw();
}

void Cdj400TextDisplay::setMode (int mode)
{
    displayMode = juce::jlimit (0, 3, mode);
    redraw();
}

void Cdj400TextDisplay::redraw()
{
    if (displayMode == 0)
        scroller.show (browseText, browseIcon);
    else
        scroller.show (trackTexts[displayMode - 1], 16 + displayMode);
}

void Cdj400TextDisplay::write (const juce::String& text, int icon)
{
    if (text == lastText && icon == lastIcon)
        return;
    lastText = text;
    lastIcon = icon;
    if (icon == 0)
    {
        device.setMessageText (text.substring (0, 12));
        return;
    }
    auto shown = ("  " + text).substring (0, 12);
    device.setMessageText (juce::String::charToString ((juce::juce_wchar) icon) + shown.substring (1));
}

//==============================================================================
// CDJ-350

void CDJ350_TextScroller::show (const juce::String& newText, int newIcon, int newMarker)
{
    if (shown && newText == text && newIcon == icon && newMarker == marker)
        return;
    shown = true;
    text = newText;
    icon = newIcon;
    marker = newMarker;
    stopTimer();
    position = -1;
    atEnd = false;
    width = (icon != 0 ? 11 : 12) + (! lower || marker == 0 ? 1 : 0);
    if (text.length() <= width)
    {
        write (text);
        return;
    }
    step();
    startTimer (2000);
}

void CDJ350_TextScroller::step()
{
    const int length = text.length();
    if (length == 0)
        return;
    position = (position + 1) % length;
    const auto rest = text.substring (position);
    write (rest);
    if (rest.length() == 1)
        atEnd = true;
}

void CDJ350_TextScroller::timerCallback()
{
    const int period = getTimerInterval();
    if (period == 2000 || period == 30000)
        startTimer (200);
    if (atEnd)
    {
        startTimer (30000);
        atEnd = false;
    }
    step();
}

Cdj350TwoLineDisplay::Cdj350TwoLineDisplay (CdjPlayerDevice& d)
    : device (d),
      upperScroller (false, [this] (const juce::String& t) { writeLine (false, t); }),
      lowerScroller (true, [this] (const juce::String& t) { writeLine (true, t); })
{
}

int Cdj350TwoLineDisplay::markerOf (int flags) noexcept
{
    if ((flags & 0x20000) != 0)
        return 0;
    return (flags & 0x8000) != 0 ? 92 : 45;
}

int Cdj350TwoLineDisplay::iconOf (int flags) noexcept
{
    if ((flags & lineHeadingFlag) != 0)
        return 0;
    return smallIconOf (flags, 0);
}

void Cdj350TwoLineDisplay::setBrowseItems (const cdj::BrowseItem& upper, const cdj::BrowseItem& lower)
{
    upperText = upper.text;
    lowerText = lower.text;
    lowerIcon = iconOf (lower.flags);
    lowerMarker = markerOf (lower.flags);
    redraw();
}

void Cdj350TwoLineDisplay::setTrackTexts (const juce::String& name, const juce::String& second, const juce::String& third)
{
    trackTexts[0] = name;
    trackTexts[1] = second;
    trackTexts[2] = third;
    redraw();
}

void Cdj350TwoLineDisplay::setMode (int mode)
{
    displayMode = juce::jlimit (0, 2, mode);
    device.setBrowseModeLight (displayMode == 0);
    device.setTrackModeLight (displayMode != 0);
    redraw();
}

void Cdj350TwoLineDisplay::redraw()
{
    auto showLine = [this] (bool lower, const juce::String& text, int icon, int marker)
    {
        auto& row = rows[lower ? 1 : 0];
        row.icon = icon;
        row.marker = marker;
        getScroller (lower).show (text, icon, marker);
    };
    if (displayMode == 0)
    {
        showLine (false, upperText, 0, 0);
        showLine (true, lowerText, lowerIcon, lowerMarker);
        return;
    }
    showLine (false, trackTexts[0], 17, 0);
    if (displayMode == 1)
        showLine (true, trackTexts[1], 19, 0);
    else
        showLine (true, trackTexts[2], 18, 0);
}

void Cdj350TwoLineDisplay::writeLine (bool lower, const juce::String& text)
{
    rows[lower ? 1 : 0].text = text;
    device.setTwoLines (cdj::twoLineReport (rows[0], rows[1]));
}

void Cdj350TwoLineDisplay::stop()
{
    upperScroller.stopTimer();
    lowerScroller.stopTimer();
}
} // namespace druvo
