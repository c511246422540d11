#pragma once

// The computer's storage volumes as the file browser shows them: the roots of
// mounted disks, USB sticks, optical discs and network shares, watched by a
// thread that rescans every 500 ms and tells its listeners on the message
// thread when volumes come or go, when the list changed and when the free
// space changed.
//
// Volumes are read from the mount table: the root file system always, and
// every mount point of a block device or a network file system that is not a
// part of the system itself (/proc, /sys, /dev, /run, /boot, snaps).

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace machine
{
class PhysicalStorage
{
public:
    virtual ~PhysicalStorage() = default;
    virtual uint64_t getFreeSpace() const = 0;
    virtual uint64_t getTotalSpace() const = 0;
};

class DisplayableTreeItem
{
public:
    virtual ~DisplayableTreeItem() = default;
    virtual juce::String getDisplayName() const = 0;
    virtual juce::String getTypeName() const = 0;
    virtual void itemSelected() {}
    virtual void addToMenu (juce::PopupMenu& menu) const = 0;
};

/** The drive kinds of a volume. */
enum class DriveKind
{
    unknown = 0,
    invalidPath = 1,
    removable = 2,
    fixed = 3,
    remote = 4,
    cdRom = 5,
    ramDisk = 6
};

/** What the mount table says of one volume. */
struct VolumeDescription
{
    juce::String root;        // the mount point
    DriveKind kind = DriveKind::fixed;
    juce::String label;       // the file system label; empty when it has none
};

class Volume : public PhysicalStorage, public DisplayableTreeItem
{
public:
    Volume() = default;
    explicit Volume (const VolumeDescription& description);

    /** The 64-bit hash of the root's path; volumes are compared by it. */
    int64_t getId() const noexcept { return id; }
    const juce::File& getRoot() const noexcept { return root; }
    /** The root's path as it is shown ("/", "/media/usb"). */
    juce::String getRootText() const { return root.getFullPathName(); }
    DriveKind getKind() const noexcept { return description.kind; }
    const juce::String& getLabel() const noexcept { return description.label; }

    /** Bytes free for this user and in all; 0 when the volume cannot be read. */
    uint64_t getFreeSpace() const override;
    uint64_t getTotalSpace() const override;
    /** "label (root)", else "kind text (root)". */
    juce::String getDisplayName() const override;
    /** The kind's text, translated. */
    juce::String getTypeName() const override;
    void addToMenu (juce::PopupMenu& menu) const override;

    static juce::String kindText (DriveKind kind);

private:
    VolumeDescription description;
    juce::File root;
    int64_t id = 0;
};

using Volumes = std::vector<Volume>;

class LocalStorage;

class LocalStorageListener
{
public:
    virtual ~LocalStorageListener() = default;
    virtual void volumesAdded (LocalStorage&, const Volumes&) {}
    virtual void volumesRemoved (LocalStorage&, const Volumes&) {}
    virtual void volumesChanged (LocalStorage&, const Volumes&) {}
    virtual void freeSpaceChanged (LocalStorage&, const Volumes&) {}
};

/** One volume per line of a mount table ("/proc/self/mounts" form: device,
    mount point, type, options, with octal escapes), read with the block
    devices' removable flags under sysBlock ("/sys/class/block") and their
    labels from the links in byLabel ("/dev/disk/by-label"). Unreadable or
    malformed lines are left out; the root file system is always there. */
std::vector<VolumeDescription> listVolumes (const juce::String& mountTable, const juce::File& sysBlock, const juce::File& byLabel);
/** listVolumes of this machine. */
std::vector<VolumeDescription> listMachineVolumes();

class LocalStorage : public juce::Thread, private juce::AsyncUpdater, public PhysicalStorage
{
public:
    using Lister = std::function<std::vector<VolumeDescription>()>;

    /** Starts watching (at once with startWatching). */
    explicit LocalStorage (Lister lister = listMachineVolumes, bool startWatching = true);
    ~LocalStorage() override;

    /** The process's watcher, made on first use; null after releaseLocalStorage. */
    static LocalStorage* getInstance();

    /** Adds the listener and tells it at once of the volumes it has not heard of. */
    void addListener (LocalStorageListener* listener);
    void removeListener (LocalStorageListener* listener);

    /** One scan on this thread, delivered at once when anything changed. */
    void rescan();

    Volumes getVolumes() const;
    uint64_t getFreeSpace() const override;
    uint64_t getTotalSpace() const override;

    void run() override;

private:
    /** Scans and compares; true when the volumes or the free space changed. */
    bool scanAndCompare();
    void scan();
    void handleAsyncUpdate() override;
    void deliver();

    Lister lister;
    juce::CriticalSection volumesLock;
    std::vector<int64_t> lastIds;
    Volumes previous, current, pendingAdded, pendingRemoved;
    uint64_t lastFreeSpace = 0;
    bool volumesChangedFlag = false, freeSpaceChangedFlag = false;

    juce::CriticalSection listenersLock;
    juce::ListenerList<LocalStorageListener> listeners;
};

/** Deletes the process's watcher at shut-down; none is made afterwards. */
void releaseLocalStorage();
} // namespace machine
