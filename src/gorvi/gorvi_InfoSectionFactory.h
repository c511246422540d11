#pragma once

// Which Info sections a selection shows: from the selection's Uri and its
// number of rows, through ordered registries of Uri prefixes; one instance of
// every section, made once and reused for every selection.
//
// Threads: message thread only.

#include <gorvi/gorvi_InfoSection.h>

#include <stuff/stuff_UriTables.h>

#include <map>
#include <memory>

namespace gorvi
{
class InfoSectionFactory : public juce::DeletedAtShutdown
{
public:
    /** Section kinds. */
    enum Kind
    {
        summary = 0, extSummary = 1, batchSummary = 2, batchExtSummary = 3, details = 4, batchDetails = 5,
        album = 6, batchAlbum = 7, audio = 8, video = 10, file = 12, stats = 14, batchStats = 15
    };

    ~InfoSectionFactory() override;

    /** Made on first use (none once shut-down deleted it). */
    static InfoSectionFactory* getInstance();
    /** The instance when it was made and is not gone; never makes it. */
    static InfoSectionFactory* getExistingInstance();
    /** Deletes the factory with its sections now, while the desktop is there
        (their editors ask for it); a later getInstance makes a new one. */
    static void deleteInstance();

    /** The sections for the selection, in order; none without a scheme or rows. */
    std::vector<InfoSection*> createSections (const stuff::Uri& selection, stuff::Rows* rows);
    /** The kinds createSections would give for that Uri and row count. */
    std::vector<int> kindsFor (const stuff::Uri& selection, int64_t rowCount) const;
    static const juce::StringArray& getSectionIds();
    /** Every section lets go of its rows. */
    void releaseRows();

    /** The section of the kind; null for a kind not built. */
    InfoSection* getSection (int kind) const;

    /** The collection's album rows (the browser panel sets them). */
    stuff::RowsPort rowsPort;

private:
    InfoSectionFactory();

    std::map<int, std::unique_ptr<InfoSection>> sections;
    std::vector<stuff::UriRegistry> oneRow, severalRows;

    JUCE_DECLARE_NON_COPYABLE (InfoSectionFactory)
};
} // namespace gorvi
