#include <stuff/stuff_LocalStorage.h>

#include <dirent.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <mutex>

namespace machine
{
namespace
{
/** The mount table's escapes: a backslash and three octal digits. */
juce::String decodeMountField (const juce::String& field)
{
    juce::String out;
    for (int i = 0; i < field.length(); ++i)
    {
        const auto digits = field.substring (i + 1, i + 4);
        if (field[i] == '\\' && digits.length() == 3 && digits.containsOnly ("01234567"))
        {
            out << juce::String::charToString ((juce::juce_wchar) (((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0')));
            i += 3;
            continue;
        }
        out << juce::String::charToString (field[i]);
    }
    return out;
}

/** The "\x20" escapes of the by-label link names. */
juce::String decodeLabel (const juce::String& name)
{
    juce::String out;
    for (int i = 0; i < name.length(); ++i)
    {
        if (name[i] == '\\' && name[i + 1] == 'x' && i + 3 < name.length())
        {
            const auto hex = name.substring (i + 2, i + 4);
            if (hex.containsOnly ("0123456789abcdefABCDEF"))
            {
                out << juce::String::charToString ((juce::juce_wchar) hex.getHexValue32());
                i += 3;
                continue;
            }
        }
        out << juce::String::charToString (name[i]);
    }
    return out;
}

bool isSystemMount (const juce::String& mountPoint)
{
    if (mountPoint.startsWith ("/run/media/"))
        return false;
    for (const char* prefix : { "/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/etc", "/var/lib/docker", "/var/snap" })
        if (mountPoint == prefix || mountPoint.startsWith (juce::String (prefix) + "/"))
            return true;
    return false;
}

bool isNetworkType (const juce::String& type)
{
    for (const char* t : { "nfs", "nfs4", "cifs", "smbfs", "smb3", "fuse.sshfs", "afs", "9p" })
        if (type == t)
            return true;
    return false;
}

bool readsOne (const juce::File& file) { return file.existsAsFile() && file.loadFileAsString().trim() == "1"; }

bool isRemovableDevice (const juce::String& deviceName, const juce::File& sysBlock)
{
    if (deviceName.isEmpty())
        return false;
    const auto own = sysBlock.getChildFile (deviceName).getChildFile ("removable");
    if (own.existsAsFile())
        return readsOne (own);
    // A partition: its disk's flag (sdb1 -> sdb, nvme0n1p2 -> nvme0n1, mmcblk0p1 -> mmcblk0).
    auto disk = deviceName.trimCharactersAtEnd ("0123456789");
    if (disk != deviceName && disk.endsWithChar ('p') && disk.length() > 1 && juce::CharacterFunctions::isDigit (disk[disk.length() - 2]))
        disk = disk.dropLastCharacters (1);
    return disk != deviceName && readsOne (sysBlock.getChildFile (disk).getChildFile ("removable"));
}

juce::String labelOf (const juce::String& device, const juce::File& byLabel)
{
    // The links name devices that may be gone: read as names, not as files.
    auto* dir = opendir (byLabel.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return {};
    const juce::File deviceFile (device);
    const auto target = deviceFile.isSymbolicLink() ? deviceFile.getLinkedTarget().getFullPathName() : device;
    juce::String label;
    while (auto* entry = readdir (dir))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);
        if (name == "." || name == "..")
            continue;
        const auto link = byLabel.getChildFile (name);
        if (link.isSymbolicLink() && link.getLinkedTarget().getFullPathName() == target)
        {
            label = decodeLabel (name);
            break;
        }
    }
    closedir (dir);
    return label;
}
} // namespace

//==============================================================================
std::vector<VolumeDescription> listVolumes (const juce::String& mountTable, const juce::File& sysBlock, const juce::File& byLabel)
{
    std::vector<VolumeDescription> found;
    const auto add = [&found] (VolumeDescription d)
    {
        // A later mount on the same point hides the earlier one.
        found.erase (std::remove_if (found.begin(), found.end(), [&d] (const VolumeDescription& v) { return v.root == d.root; }), found.end());
        found.push_back (std::move (d));
    };

    bool haveRoot = false;
    for (const auto& line : juce::StringArray::fromLines (mountTable))
    {
        juce::StringArray fields;
        fields.addTokens (line, " \t", {});
        fields.removeEmptyStrings();
        if (fields.size() < 3)
            continue;
        const auto device = decodeMountField (fields[0]);
        const auto mountPoint = decodeMountField (fields[1]);
        const auto& type = fields[2];
        if (! mountPoint.startsWithChar ('/'))
            continue;

        VolumeDescription d;
        d.root = mountPoint;
        const bool network = isNetworkType (type);
        const bool block = device.startsWith ("/dev/") && ! device.startsWith ("/dev/loop");
        if (mountPoint != "/")
        {
            if (isSystemMount (mountPoint) || ! (network || block) || ! juce::File (mountPoint).isDirectory())
                continue;
        }
        else
        {
            haveRoot = true;
        }

        const auto deviceName = block ? juce::File (device).getFileName() : juce::String();
        if (network)
            d.kind = DriveKind::remote;
        else if (type == "iso9660" || type == "udf" || deviceName.startsWith ("sr"))
            d.kind = DriveKind::cdRom;
        else if (block && isRemovableDevice (deviceName, sysBlock))
            d.kind = DriveKind::removable;
        else if (! block && (type == "tmpfs" || type == "ramfs"))
            d.kind = DriveKind::ramDisk;
        else
            d.kind = DriveKind::fixed;
        if (block)
            d.label = labelOf (device, byLabel);
        add (d);
    }
    if (! haveRoot)
        add ({ "/", DriveKind::fixed, {} });

    std::sort (found.begin(), found.end(), [] (const VolumeDescription& a, const VolumeDescription& b) { return a.root.compareIgnoreCase (b.root) < 0; });
    return found;
}

std::vector<VolumeDescription> listMachineVolumes()
{
    return listVolumes (juce::File ("/proc/self/mounts").loadFileAsString(), juce::File ("/sys/class/block"), juce::File ("/dev/disk/by-label"));
}

//==============================================================================
Volume::Volume (const VolumeDescription& d) : description (d), root (d.root), id ((int64_t) root.getFullPathName().hashCode64()) {}

uint64_t Volume::getFreeSpace() const
{
    struct statvfs s {};
    if (root.getFullPathName().isEmpty() || statvfs (root.getFullPathName().toRawUTF8(), &s) != 0)
        return 0;
    return (uint64_t) s.f_bavail * (uint64_t) s.f_frsize;
}

uint64_t Volume::getTotalSpace() const
{
    struct statvfs s {};
    if (root.getFullPathName().isEmpty() || statvfs (root.getFullPathName().toRawUTF8(), &s) != 0)
        return 0;
    return (uint64_t) s.f_blocks * (uint64_t) s.f_frsize;
}

juce::String Volume::kindText (DriveKind kind)
{
    switch (kind)
    {
        case DriveKind::unknown: return TRANS ("Unknown drive");
        case DriveKind::invalidPath: return TRANS ("Invalid path");
        case DriveKind::removable: return TRANS ("Removable drive");
        case DriveKind::fixed: return TRANS ("Local drive");
        case DriveKind::remote: return TRANS ("Remote drive");
        case DriveKind::cdRom: return TRANS ("CD-ROM drive");
        case DriveKind::ramDisk: return TRANS ("RAM disk");
    }
    return {};
}

juce::String Volume::getTypeName() const { return kindText (description.kind); }

juce::String Volume::getDisplayName() const
{
    const auto first = description.label.isNotEmpty() ? description.label : getTypeName();
    return first + " (" + getRootText() + ")";
}

void Volume::addToMenu (juce::PopupMenu& menu) const
{
    menu.addItem ((int) (uint32_t) (uint64_t) id, getDisplayName(), true, false);
}

//==============================================================================
namespace
{
std::mutex instanceLock;
LocalStorage* instance = nullptr;
bool creating = false, released = false;

// A process that never calls releaseLocalStorage (a test program, a tool)
// still lets the watcher go with the framework's other singletons, before
// static destruction and the leak detector's count.
struct LocalStorageReleaser final : juce::DeletedAtShutdown
{
    ~LocalStorageReleaser() override { releaseLocalStorage(); }
};

bool contains (const std::vector<int64_t>& ids, int64_t id) { return std::find (ids.begin(), ids.end(), id) != ids.end(); }

std::vector<int64_t> idsOf (const Volumes& volumes)
{
    std::vector<int64_t> ids;
    for (const auto& v : volumes)
        ids.push_back (v.getId());
    return ids;
}

uint64_t freeSpaceOf (const Volumes& volumes)
{
    uint64_t total = 0;
    for (const auto& v : volumes)
        total += v.getFreeSpace();
    return total;
}
} // namespace

LocalStorage::LocalStorage (Lister listerToUse, bool startWatching)
    : juce::Thread ("LocalStorageThread"), lister (std::move (listerToUse))
{
    if (startWatching)
        startThread (juce::Thread::Priority::low);
}

LocalStorage::~LocalStorage()
{
    signalThreadShouldExit();
    notify();
    stopThread (1000);
    cancelPendingUpdate();
    const std::lock_guard<std::mutex> lock (instanceLock);
    if (instance == this)
        instance = nullptr;
}

LocalStorage* LocalStorage::getInstance()
{
    std::unique_lock<std::mutex> lock (instanceLock);
    if (instance != nullptr || creating || released)
        return instance;
    creating = true;
    lock.unlock();
    auto* made = new LocalStorage();
    lock.lock();
    creating = false;
    instance = made;
    new LocalStorageReleaser();
    return instance;
}

void releaseLocalStorage()
{
    LocalStorage* doomed = nullptr;
    {
        const std::lock_guard<std::mutex> lock (instanceLock);
        doomed = instance;
        instance = nullptr;
        released = true;
    }
    delete doomed;
}

void LocalStorage::scan()
{
    Volumes found;
    for (const auto& d : lister ? lister() : std::vector<VolumeDescription>())
    {
        Volume v (d);
        if (v.getId() != 0)
            found.push_back (v);
    }

    const juce::ScopedLock lock (volumesLock);
    previous = current;
    current = std::move (found);
    const auto before = idsOf (previous), now = idsOf (current);
    for (const auto& v : current)
        if (! contains (before, v.getId()))
            pendingAdded.push_back (v);
    for (const auto& v : previous)
        if (! contains (now, v.getId()))
            pendingRemoved.push_back (v);
}

bool LocalStorage::scanAndCompare()
{
    scan();
    bool volumesChanged = false, spaceChanged = false;
    Volumes copy;
    {
        const juce::ScopedLock lock (volumesLock);
        auto ids = idsOf (current);
        std::reverse (ids.begin(), ids.end());
        if (ids != lastIds)
        {
            lastIds = ids;
            volumesChanged = true;
        }
        copy = current;
    }
    // The space calls may wait on a slow disk: outside the lock.
    const auto free = freeSpaceOf (copy);
    const juce::ScopedLock lock (volumesLock);
    if (free != lastFreeSpace)
    {
        lastFreeSpace = free;
        spaceChanged = true;
    }
    if (volumesChanged)
        volumesChangedFlag = true;
    if (spaceChanged)
        freeSpaceChangedFlag = true;
    return volumesChanged || spaceChanged;
}

void LocalStorage::run()
{
    while (! threadShouldExit())
    {
        if (scanAndCompare())
            triggerAsyncUpdate();
        wait (500);
    }
}

void LocalStorage::rescan()
{
    // What the watcher found and has not delivered yet goes out now too.
    const bool changed = scanAndCompare();
    bool waiting = false;
    {
        const juce::ScopedLock lock (volumesLock);
        waiting = ! pendingAdded.empty() || ! pendingRemoved.empty() || volumesChangedFlag || freeSpaceChangedFlag;
    }
    if (changed || waiting)
    {
        cancelPendingUpdate();
        deliver();
    }
}

void LocalStorage::handleAsyncUpdate() { deliver(); }

void LocalStorage::deliver()
{
    Volumes all, added, removed;
    bool volumesChanged = false, spaceChanged = false;
    {
        const juce::ScopedLock lock (volumesLock);
        all = current;
        added.swap (pendingAdded);
        removed.swap (pendingRemoved);
        volumesChanged = std::exchange (volumesChangedFlag, false);
        spaceChanged = std::exchange (freeSpaceChangedFlag, false);
    }
    const juce::ScopedLock lock (listenersLock);
    if (volumesChanged)
        listeners.call ([&] (LocalStorageListener& l) { l.volumesChanged (*this, all); });
    if (! added.empty())
        listeners.call ([&] (LocalStorageListener& l) { l.volumesAdded (*this, added); });
    if (! removed.empty())
        listeners.call ([&] (LocalStorageListener& l) { l.volumesRemoved (*this, removed); });
    if (spaceChanged)
        listeners.call ([&] (LocalStorageListener& l) { l.freeSpaceChanged (*this, all); });
}

void LocalStorage::addListener (LocalStorageListener* listener)
{
    {
        const juce::ScopedLock lock (listenersLock);
        listeners.add (listener);
    }
    Volumes known;
    {
        // While arrivals wait for delivery, the new listener hears them there.
        const juce::ScopedLock lock (volumesLock);
        known = pendingAdded.empty() ? current : previous;
    }
    listener->volumesAdded (*this, known);
    listener->volumesChanged (*this, known);
    listener->freeSpaceChanged (*this, known);
}

void LocalStorage::removeListener (LocalStorageListener* listener)
{
    const juce::ScopedLock lock (listenersLock);
    listeners.remove (listener);
}

Volumes LocalStorage::getVolumes() const
{
    const juce::ScopedLock lock (volumesLock);
    return current;
}

uint64_t LocalStorage::getFreeSpace() const { return freeSpaceOf (getVolumes()); }

uint64_t LocalStorage::getTotalSpace() const
{
    uint64_t total = 0;
    for (const auto& v : getVolumes())
        total += v.getTotalSpace();
    return total;
}
} // namespace machine
