#pragma once

// The worker thread with its "File Import" window that runs a list of files
// and folders through rows that import files.

#include <stuff/stuff_Rows.h>

#include <lube/table/lube_Table.h>
#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

#include <atomic>

namespace stuff
{
/** Imports the files into the rows on its thread while its modal window shows
    the scan, then each file's name and the share done; Cancel stops the scan
    (nothing is imported) or the import after the current file. Rows that are
    no lube::FileImporter import nothing. The file list is referred to: its
    owner outlives the importer. */
class FilesImporter : public skarn::SkarnThreadWithProgressWindow, public lube::FileImporterListener
{
public:
    FilesImporter (core::Ref<Rows> rows, const juce::StringArray& files);
    ~FilesImporter() override;

    void run() override;

    /** The window's progress; answers whether the thread was asked to stop. */
    bool scanProgress (lube::FileImporter&, const juce::File& file, int numCollected, float progress) override;
    /** The file's name and (index + 1) / number; answers whether the thread was asked to stop. */
    bool fileImported (lube::FileImporter&, const juce::File& file, int index, int numCollected) override;

    /** How many files the last run imported. */
    int getNumImported() const noexcept { return imported.load(); }

private:
    core::Ref<Rows> rows;
    const juce::StringArray& files;
    std::atomic<int> imported { 0 };
};
}
