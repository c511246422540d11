#include <tracks_db/tracks_db_AnalysisStatus.h>

namespace tracks_db
{
juce::String getAnalysisStatusCode (AnalysisStatus status)
{
    switch (status)
    {
        case AnalysisStatus::queued:   return "QU";
        case AnalysisStatus::started:  return "ST";
        case AnalysisStatus::crashing: return "CR";
        case AnalysisStatus::existing: return "EX";
        case AnalysisStatus::missing:  break;
    }
    return "MI";
}

AnalysisStatus parseAnalysisStatus (const juce::String& code)
{
    if (code == "EX") return AnalysisStatus::existing;
    if (code == "CR") return AnalysisStatus::crashing;
    if (code == "ST") return AnalysisStatus::started;
    if (code == "QU") return AnalysisStatus::queued;
    return AnalysisStatus::missing;
}
}
