#include <gorvi/gorvi_InfoSectionFactory.h>
#include <gorvi/gorvi_InfoSections.h>

#include <core/core_MessageThread.h>

#include <mutex>

namespace gorvi
{
namespace
{
std::mutex factoryLock;
InfoSectionFactory* factoryInstance = nullptr;
bool factoryGone = false;

const char* const collectionPrefixes[] { "database-tracks:///", "history-tracks:///", "prepare-tracks:///", "auto-tracks:///" };
const char* const externalPrefixes[] { "itunes-tracks:///", "file-tracks:///" };

stuff::UriRegistry registryOf (int collectionKind, int externalKind)
{
    stuff::UriRegistry registry;
    if (collectionKind >= 0)
        for (const auto* prefix : collectionPrefixes)
            registry.add (prefix, collectionKind);
    if (externalKind >= 0)
        for (const auto* prefix : externalPrefixes)
            registry.add (prefix, externalKind);
    return registry;
}
} // namespace

InfoSectionFactory::InfoSectionFactory()
{
    sections[summary] = std::make_unique<SummaryInfoSection>();
    sections[extSummary] = std::make_unique<ExtSummaryInfoSection>();
    sections[details] = std::make_unique<DetailsInfoSection>();
    auto albumSection = std::make_unique<AlbumInfoSection>();
    albumSection->albumRowsInput.connect (&rowsPort, true);
    sections[album] = std::move (albumSection);
    sections[stats] = std::make_unique<StatsInfoSection>();
    sections[audio] = std::make_unique<AudioInfoSection>();
    sections[video] = std::make_unique<VideoInfoSection>();
    sections[file] = std::make_unique<FileInfoSection>();
    sections[batchSummary] = std::make_unique<BatchSummaryInfoSection>();
    sections[batchExtSummary] = std::make_unique<BatchExtSummaryInfoSection>();
    sections[batchDetails] = std::make_unique<BatchDetailsInfoSection>();
    auto batchAlbumSection = std::make_unique<BatchAlbumInfoSection>();
    batchAlbumSection->albumRowsInput.connect (&rowsPort, true);
    sections[batchAlbum] = std::move (batchAlbumSection);
    sections[batchStats] = std::make_unique<BatchStatsInfoSection>();

    oneRow = { registryOf (summary, extSummary), registryOf (details, -1), registryOf (album, -1), registryOf (stats, -1),
               registryOf (audio, -1),           registryOf (video, -1),   registryOf (file, -1) };
    severalRows = { registryOf (batchSummary, batchExtSummary), registryOf (batchDetails, -1), registryOf (batchAlbum, -1),
                    registryOf (batchStats, -1) };
}

InfoSectionFactory::~InfoSectionFactory()
{
    releaseRows();
    const std::lock_guard<std::mutex> guard (factoryLock);
    factoryInstance = nullptr;
    factoryGone = true;
}

InfoSectionFactory* InfoSectionFactory::getInstance()
{
    const std::lock_guard<std::mutex> guard (factoryLock);
    if (factoryInstance == nullptr && ! factoryGone)
        factoryInstance = new InfoSectionFactory();
    return factoryInstance;
}

InfoSectionFactory* InfoSectionFactory::getExistingInstance()
{
    const std::lock_guard<std::mutex> guard (factoryLock);
    return factoryInstance;
}

void InfoSectionFactory::deleteInstance()
{
    delete getExistingInstance();
    const std::lock_guard<std::mutex> guard (factoryLock);
    factoryGone = false;
}

const juce::StringArray& InfoSectionFactory::getSectionIds()
{
    static const juce::StringArray ids { InfoSectionIds::summary, InfoSectionIds::details, InfoSectionIds::album, InfoSectionIds::stats,
                                         InfoSectionIds::audio,   InfoSectionIds::video,   InfoSectionIds::file };
    return ids;
}

std::vector<int> InfoSectionFactory::kindsFor (const stuff::Uri& selection, int64_t rowCount) const
{
    std::vector<int> kinds;
    if (! selection.hasScheme() || rowCount <= 0)
        return kinds;
    for (const auto& registry : rowCount == 1 ? oneRow : severalRows)
        if (const auto kind = registry.find (selection); kind >= 0)
            kinds.push_back (kind);
    return kinds;
}

std::vector<InfoSection*> InfoSectionFactory::createSections (const stuff::Uri& selection, stuff::Rows* rows)
{
    std::vector<InfoSection*> list;
    for (const int kind : kindsFor (selection, rows != nullptr ? rows->getSize().get() : 0))
        if (auto* section = getSection (kind))
            list.push_back (section);
    return list;
}

void InfoSectionFactory::releaseRows()
{
    for (auto& [kind, section] : sections)
        section->setRows (nullptr);
}

InfoSection* InfoSectionFactory::getSection (int kind) const
{
    const auto found = sections.find (kind);
    return found != sections.end() ? found->second.get() : nullptr;
}
} // namespace gorvi
