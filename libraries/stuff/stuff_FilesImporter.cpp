#include <stuff/stuff_FilesImporter.h>

namespace stuff
{
FilesImporter::FilesImporter (core::Ref<Rows> importingRows, const juce::StringArray& fileList)
    : skarn::SkarnThreadWithProgressWindow (juce::translate ("File Import"), true, -1),
      rows (std::move (importingRows)), files (fileList)
{
}

FilesImporter::~FilesImporter()
{
    stopWorker (-1);
}

void FilesImporter::run()
{
    setStatusMessage (juce::translate ("Scanning Files") + "...");
    setProgress (-1.0);
    imported = 0;
    auto* importer = dynamic_cast<lube::FileImporter*> (rows.get());
    if (importer == nullptr)
        return;
    importer->setListener (this);
    imported = importer->importFiles (files);
    importer->setListener (nullptr);
}

bool FilesImporter::scanProgress (lube::FileImporter&, const juce::File&, int, float progressToUse)
{
    setProgress (progressToUse);
    juce::Thread::sleep (1);
    return threadShouldExit();
}

bool FilesImporter::fileImported (lube::FileImporter&, const juce::File& file, int index, int numCollected)
{
    setStatusMessage (file.getFileNameWithoutExtension());
    setProgress (numCollected > 0 ? (double) (index + 1) / (double) numCollected : 1.0);
    return threadShouldExit();
}
}
