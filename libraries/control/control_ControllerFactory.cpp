#include "control_ControllerFactory.h"
#include "control_ControllerList.h"

#include <core/core_AtShutdown.h>
#include <core/core_SetAside.h>
#include <core/core_Singleton.h>

namespace control
{
namespace
{
core::Singleton<ControllerFactory>& factoryHolder()
{
    static core::Singleton<ControllerFactory> h (core::Singleton<ControllerFactory>::AfterDeletion::refuse);
    return h;
}

const char* const folderNames[] = { "Keyboard", "Midi" };
} // namespace

ControllerFactory* ControllerFactory::getInstance()
{
    return factoryHolder().get ([] {
        core::callAtShutdown (&ControllerFactory::deleteInstance);
        return new ControllerFactory();
    });
}

void ControllerFactory::deleteInstance()
{
    factoryHolder().deleteInstance();
}

void ControllerFactory::initialise (const juce::File& applicationDataFolder)
{
    const auto controllers = applicationDataFolder.getChildFile ("Controllers");
    std::map<int, juce::File> made;
    for (int kind = 0; kind < 2; ++kind)
    {
        const auto folder = controllers.getChildFile (folderNames[kind]);
        if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
        {
            juce::Logger::writeToLog ("Controllers: cannot create " + folder.getFullPathName());
            return;
        }
        made[kind] = folder;
    }
    folders = std::move (made);
}

juce::File ControllerFactory::getFolder (int kind) const
{
    const auto it = folders.find (kind);
    return it != folders.end() ? it->second : juce::File();
}

void ControllerFactory::setList (int kind, ControllerListBase* list)
{
    if (list != nullptr)
        lists[kind] = list;
    else
        lists.erase (kind);
}

int ControllerFactory::newControllerId (int) const
{
    juce::Random random (juce::Time::currentTimeMillis());
    return random.nextInt();
}

juce::File ControllerFactory::getFileFor (int kind, int id) const
{
    const auto folder = getFolder (kind);
    return folder == juce::File() ? juce::File() : folder.getChildFile (juce::String (id) + ".mappings");
}

core::Ref<Controller> ControllerFactory::createBuiltinController (const char* text, int length) const
{
    return core::Ref<Controller> (new BuiltinController (text, length));
}

core::Ref<Controller> ControllerFactory::createCustomController (const juce::File& file, int kind) const
{
    return core::Ref<Controller> (new CustomController (file, kind));
}

core::Ref<Controller> ControllerFactory::createNewController (int kind) const
{
    // Ids drawn within one millisecond are equal: keep drawing from the same
    // generator until neither the list nor the folder has the id, so that a
    // new controller is never bound to an existing document.
    juce::Random random (juce::Time::currentTimeMillis());
    const auto list = lists.find (kind);
    int id = random.nextInt();
    for (;;)
    {
        const bool listed = list != lists.end() && list->second->findById (id) != nullptr;
        const auto file = getFileFor (kind, id);
        if (! listed && (file == juce::File() || ! file.exists()))
            break;
        id = random.nextInt();
    }
    const auto file = getFileFor (kind, id);
    core::Ref<Controller> controller (file == juce::File() ? new CustomController (kind) : new CustomController (file, kind));
    controller->getDocument()->setId (id);
    return controller;
}

core::Ref<Controller> ControllerFactory::createController (int kind, const ControllerInfo* info, const juce::XmlElement* mappings) const
{
    auto controller = createNewController (kind);
    auto* document = controller->getDocument();
    document->setControllerInfo (info);
    if (mappings != nullptr)
        document->setMappings (*mappings);
    if (document->getFile() != juce::File())
        document->save (false, false);
    return controller;
}

juce::Array<juce::File> ControllerFactory::importControllers (int kind, ControllerListBase* list)
{
    juce::Array<juce::File> unreadable;
    const auto folder = getFolder (kind);
    if (list == nullptr || folder == juce::File())
        return unreadable;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.mappings;*.mappings.xml"))
    {
        auto controller = createCustomController (file, ControllerDocument::unknownKind);
        const int found = controller->getDocument()->getKind();
        if (found == kind)
            list->addController (controller, false, true, false);
        else if (found == ControllerDocument::unknownKind)
        {
            // A document of no kind could not be read: it is kept under a
            // name no import reads, and said; the controller it was for gets
            // its built-in mapping, or none.
            unreadable.add (file);
            const auto kept = core::setAsideUnreadableFile (file);
            setAside.push_back ({ kind, file, kept });
            juce::Logger::writeToLog ("The controller document " + file.getFullPathName() + " cannot be read: it is left out"
                                      + (kept != juce::File() ? " and kept as " + kept.getFullPathName()
                                                              : juce::String (" and could not be set aside")));
        }
    }
    return unreadable;
}

bool ControllerFactory::deleteControllerFile (core::Ref<Controller> controller) const
{
    if (controller == nullptr || controller->isBuiltin())
        return false;
    auto* document = controller->getDocument();
    if (! document->getFile().deleteFile())
        return false;
    document->unbindFile();
    return true;
}
} // namespace control
