#include <tracks_db/tracks_db_AnalysisStatus.h>

#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <lube/objects/lube_EnumerablePopupMenuValueEditor.h>
#include <lube/text/lube_TokenReaders.h>
#include <lube/text/lube_TokenStream.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tracks_db
{
const juce::Drawable* AnalysisStatusItem::getIcon() const
{
    auto* icons = druvo::TrackStatusIcons::getInstance();
    if (icons == nullptr)
        return nullptr;
    const auto icon = icons->getAnalysisStatusIcon (getKind());
    // The set keeps the icon until it is deleted.
    return icon != nullptr ? icon->getDrawable() : nullptr;
}

//==============================================================================
AnalysisStatus::AnalysisStatus() : item (new AnalysisStatusItem (missing)) {}

bool AnalysisStatus::setKind (int kind)
{
    if (kind < missing || kind > existing)
        return false;
    item = new AnalysisStatusItem (kind);
    return true;
}

void AnalysisStatus::setItem (AnalysisStatusItem* newItem)
{
    if (newItem != nullptr)
        item = newItem;
}

AnalysisStatus AnalysisStatus::ofKind (int kind)
{
    AnalysisStatus status;
    status.setKind (kind);
    return status;
}

AnalysisStatus AnalysisStatus::fromCode (const juce::String& code)
{
    return ofKind (kindOf (code));
}

juce::String AnalysisStatus::codeOf (int kind)
{
    switch (kind)
    {
        case missing:  return "MI";
        case queued:   return "QU";
        case started:  return "ST";
        case crashing: return "CR";
        case existing: return "EX";
        default:       return {};
    }
}

int AnalysisStatus::kindOf (const juce::String& code)
{
    if (code == "EX") return existing;
    if (code == "MI") return missing;
    if (code == "CR") return crashing;
    if (code == "ST") return started;
    if (code == "QU") return queued;
    return missing;
}

//==============================================================================
int32_t AnalysisStatusType::compare (const Data& a, const Data& b) const
{
    const auto& sa = read (a);
    const auto& sb = read (b);
    if (sa.getKind() != sb.getKind())
        return sa.getKind() < sb.getKind() ? -1 : 1;
    return sa.getItem()->compare (*sb.getItem());
}

std::unique_ptr<lube::ValueEditor> AnalysisStatusType::createEditor (const Data&) const
{
    return std::make_unique<lube::EnumerablePopupMenuValueEditor> (100, 18);
}

void AnalysisStatusType::setItemIndex (Data& data, lube::Index index) const
{
    AnalysisStatus status;
    if (index.get() < 0 || index.get() > 4 || ! status.setKind ((int) index.get() + 1))
        return;
    assign (data, status);
}

void AnalysisStatusType::getWidths (const Data& data, lube::ColumnWidths& widths, const lube::Style& style) const
{
    read (data).getItem()->getWidths (widths, style);
}

void AnalysisStatusType::paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const
{
    read (data).getItem()->paint (g, area, style);
}

bool AnalysisStatusType::parse (Data& data, lube::TokenStream& stream) const
{
    if (stream.peek() != lube::tokenkinds::identifier)
        return false;
    juce::String word;
    stream.next (word);
    assign (data, AnalysisStatus::fromCode (word));
    return true;
}

lube::Value makeAnalysisStatusValue (const AnalysisStatus& status)
{
    return lube::Value::of<AnalysisStatusType> (status);
}

void setAnalysisStatus (lube::Value& value, const AnalysisStatus& status)
{
    value.set<AnalysisStatusType> (status);
}
}
