#include <stuff/stuff_LocalStorage.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <mutex>

namespace
{
/** A folder with mount points, a fake /sys/class/block and a fake /dev/disk/by-label. */
struct FakeMachine
{
    FakeMachine()
    {
        for (auto name : { "usb", "disc", "data", "share" })
            root.getChildFile (name).createDirectory();
        sys.getChildFile ("sdb").createDirectory();
        sys.getChildFile ("sdb").getChildFile ("removable").replaceWithText ("1\n");
        sys.getChildFile ("sda").createDirectory();
        sys.getChildFile ("sda").getChildFile ("removable").replaceWithText ("0\n");
        labels.createDirectory();
        juce::File ("/dev/sdb1").createSymbolicLink (labels.getChildFile ("My\\x20Stick"), true);
    }

    juce::String mountTable (bool withStick) const
    {
        juce::String t;
        t << "overlay / overlay rw 0 0\n"
          << "proc /proc proc rw 0 0\n"
          << "/dev/sda1 /boot ext4 rw 0 0\n"
          << "/dev/vda /etc/hosts ext4 rw 0 0\n"
          << "/dev/loop3 " << escaped ("data") << " squashfs ro 0 0\n"
          << "/dev/sr0 " << escaped ("disc") << " iso9660 ro 0 0\n"
          << "server:/music " << escaped ("share") << " nfs4 rw 0 0\n"
          << "broken line\n";
        if (withStick)
            t << "/dev/sdb1 " << escaped ("usb") << " vfat rw 0 0\n";
        return t;
    }

    /** A mount point as the table writes it: blanks as "\040". */
    juce::String escaped (const char* name) const { return root.getChildFile (name).getFullPathName().replace (" ", "\\040"); }

    tandro::test::TempFolder folder;
    juce::File root = folder.getFile().getChildFile ("mnt my");
    juce::File sys = folder.getFile().getChildFile ("sys");
    juce::File labels = folder.getFile().getChildFile ("by-label");
};

const machine::VolumeDescription* find (const std::vector<machine::VolumeDescription>& volumes, const juce::String& root)
{
    for (const auto& v : volumes)
        if (v.root == root)
            return &v;
    return nullptr;
}
} // namespace

TEST (LocalStorage, VolumesComeFromTheMountTable)
{
    FakeMachine m;
    const auto volumes = machine::listVolumes (m.mountTable (true), m.sys, m.labels);
    // The root, the stick, the disc and the share; no system mount, loop device or file.
    ASSERT_EQ (volumes.size(), 4u);
    ASSERT_NE (find (volumes, "/"), nullptr);
    EXPECT_EQ (find (volumes, "/")->kind, machine::DriveKind::fixed);
    const auto* stick = find (volumes, m.root.getChildFile ("usb").getFullPathName());
    ASSERT_NE (stick, nullptr) << "the escaped blank of the mount point is read";
    EXPECT_EQ (stick->kind, machine::DriveKind::removable);
    EXPECT_EQ (stick->label, "My Stick");
    EXPECT_EQ (find (volumes, m.root.getChildFile ("disc").getFullPathName())->kind, machine::DriveKind::cdRom);
    EXPECT_EQ (find (volumes, m.root.getChildFile ("share").getFullPathName())->kind, machine::DriveKind::remote);

    // Displayed names: the label, else the kind text, with the root in brackets.
    EXPECT_EQ (machine::Volume (*stick).getDisplayName(), "My Stick (" + stick->root + ")");
    EXPECT_EQ (machine::Volume ({ "/", machine::DriveKind::fixed, {} }).getDisplayName(), "Local drive (/)");
    // A volume whose space cannot be read counts nothing.
    EXPECT_EQ (machine::Volume ({ "/no/such/mount", machine::DriveKind::fixed, {} }).getFreeSpace(), 0u);
    EXPECT_GT (machine::Volume ({ "/", machine::DriveKind::fixed, {} }).getTotalSpace(), 0u);
    // An empty or unreadable table still has the root.
    EXPECT_EQ (machine::listVolumes ({}, m.sys, m.labels).size(), 1u);
}

namespace
{
struct HeardVolumes : machine::LocalStorageListener
{
    void volumesAdded (machine::LocalStorage&, const machine::Volumes& v) override { log.add ("added " + names (v)); }
    void volumesRemoved (machine::LocalStorage&, const machine::Volumes& v) override { log.add ("removed " + names (v)); }
    void volumesChanged (machine::LocalStorage&, const machine::Volumes& v) override { log.add ("changed " + juce::String ((int) v.size())); }
    static juce::String names (const machine::Volumes& v)
    {
        juce::StringArray s;
        for (const auto& volume : v)
            s.add (volume.getRootText());
        return s.joinIntoString (",");
    }
    juce::StringArray log;
};
} // namespace

TEST (LocalStorage, ListenersHearVolumesComeAndGoOnce)
{
    std::mutex lock;
    std::vector<machine::VolumeDescription> table { { "/", machine::DriveKind::fixed, {} } };
    machine::LocalStorage storage ([&] { const std::lock_guard<std::mutex> l (lock); return table; }, false);
    storage.rescan();

    HeardVolumes first;
    storage.addListener (&first);
    EXPECT_EQ (first.log.joinIntoString ("|"), "added /|changed 1");
    first.log.clear();

    // No change: nothing is told.
    storage.rescan();
    EXPECT_TRUE (first.log.isEmpty());

    // A stick arrives.
    {
        const std::lock_guard<std::mutex> l (lock);
        table.push_back ({ "/media/stick", machine::DriveKind::removable, "S" });
    }
    storage.rescan();
    EXPECT_EQ (first.log.joinIntoString ("|"), "changed 2|added /media/stick");
    first.log.clear();

    // The stick goes.
    {
        const std::lock_guard<std::mutex> l (lock);
        table.pop_back();
    }
    storage.rescan();
    EXPECT_EQ (first.log.joinIntoString ("|"), "changed 1|removed /media/stick");
    storage.removeListener (&first);
}

TEST (LocalStorage, TheWatcherThreadDeliversOnTheMessageThread)
{
    std::mutex lock;
    std::vector<machine::VolumeDescription> table { { "/", machine::DriveKind::fixed, {} } };
    machine::LocalStorage storage ([&] { const std::lock_guard<std::mutex> l (lock); return table; }, true);
    HeardVolumes heard;
    storage.addListener (&heard);
    {
        const std::lock_guard<std::mutex> l (lock);
        table.push_back ({ "/media/late", machine::DriveKind::removable, {} });
    }
    // The first scan may already find it: then it comes with the root.
    const auto told = [&] { return heard.log.joinIntoString ("|").contains ("/media/late"); };
    EXPECT_TRUE (tandro::test::waitUntil ([&] { tandro::test::runPendingMessages (1, 100); return told(); }, 10000));
    storage.removeListener (&heard);
}
