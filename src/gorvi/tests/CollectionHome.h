#pragma once

// The collection modules started over a private home folder, for the tests
// that need a real collection file: the default collection is opened in it.

#include <gorvi/gorvi_CollectionDocument.h>
#include <gorvi/gorvi_Module.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <lube/lube_Library.h>
#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeCommands.h>
#include <tracks_db/tracks_db_Collection.h>

#include "TestSupport.h"

#include <cstdlib>

namespace gorvi_test
{
/** A list or folder created under the parent through "create-node", or null. */
inline core::Ref<stuff::Node> createNode (const stuff::Uri& parent, const juce::String& name, bool folder)
{
    core::Ref<stuff::Node> description (new stuff::EmptyReferenceNode());
    description->setRenamable (true);
    description->rename (name);
    description->setFolder (folder);
    stuff::CreateNodeCommand create (description, parent);
    return lube::succeeded (create.execute().get()) ? create.getCreatedNode() : core::Ref<stuff::Node>();
}

class CollectionHome
{
public:
    CollectionHome()
    {
        if (const char* old = std::getenv ("HOME"))
            oldHome = old;
        ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        lube::initialise();
        tracks_db::initialise();
        gorvi::initialise();
    }

    ~CollectionHome()
    {
        gorvi::shutdown();
        tracks_db::shutdown();
        lube::shutdown();
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    }

    /** The default collection, opened; null when it cannot be. */
    tracks_db::Collection* open()
    {
        if (! gorvi::CollectionDocument::openAtStartup (nullptr))
            return nullptr;
        return druvo::getCollectionPort().getPointer();
    }

    juce::File getChildFile (const juce::String& path) const { return home.getChildFile (path); }

private:
    tandro::test::TempFolder home;
    juce::String oldHome;
};
} // namespace gorvi_test
