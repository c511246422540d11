#pragma once

// Makes controller objects and knows where the user's controller documents
// live: "Controllers/Keyboard" (kind 0) and "Controllers/Midi" (kind 1) under
// the program's application-data folder, each document named by its id
// ("-1693761525.mappings"). One per process. Message thread.

#include "control_Controller.h"

#include <map>
#include <utility>
#include <vector>

namespace control
{
class ControllerListBase;

class ControllerFactory
{
public:
    /** The factory, made on first use; null once shut-down has deleted it. */
    static ControllerFactory* getInstance();
    static void deleteInstance();

    /** Creates both folders; only when both exist are they recorded. */
    void initialise (const juce::File& applicationDataFolder);
    /** The folder of the kind's documents (none before initialise succeeded). */
    juce::File getFolder (int kind) const;

    /** The list whose ids new controllers of the kind must avoid (not owned;
        null to forget it). */
    void setList (int kind, ControllerListBase* list);

    /** A pseudo-random id, freshly seeded from the time. */
    int newControllerId (int kind) const;
    juce::File getFileFor (int kind, int id) const;

    core::Ref<Controller> createBuiltinController (const char* text, int length) const;
    core::Ref<Controller> createCustomController (const juce::File& file, int kind) const;
    /** A custom controller with a fresh id that neither the kind's list nor
        its folder has, bound to a new file; nothing is written yet. */
    core::Ref<Controller> createNewController (int kind) const;
    /** A new controller with a copy of the info and the mappings, saved at once. */
    core::Ref<Controller> createController (int kind, const ControllerInfo* info, const juce::XmlElement* mappings) const;
    /** Adds every document of the kind's folder whose kind matches to the
        list; documents of another kind are skipped and stay on disk. A file
        that does not read as a document is set aside beside it
        ("<name>.bad-<time>", core::setAsideUnreadableFile), logged and kept
        for takeSetAsideDocuments; the files that could not be read are given. */
    juce::Array<juce::File> importControllers (int kind, ControllerListBase* list);

    /** A document that did not read, where it was, and where it was kept (no
        file when it could not be moved). */
    struct SetAsideDocument
    {
        int kind;
        juce::File file, keptAs;
    };
    /** The documents set aside by the imports since the last call, which the
        program says once at start. */
    std::vector<SetAsideDocument> takeSetAsideDocuments() { return std::exchange (setAside, {}); }
    /** Deletes a custom controller's file and unbinds its document; false for
        a built-in controller or a file that cannot be deleted. */
    bool deleteControllerFile (core::Ref<Controller> controller) const;

    /** The built-in keyboard layouts' document texts, in list order (the data
        stays valid for the program's life). */
    struct BuiltinText
    {
        const char* text;
        int length;
    };
    void setBuiltinKeyboardLayouts (std::vector<BuiltinText> texts) { builtinKeyboardLayouts = std::move (texts); }
    const std::vector<BuiltinText>& getBuiltinKeyboardLayouts() const noexcept { return builtinKeyboardLayouts; }

private:
    ControllerFactory() = default;

    std::map<int, juce::File> folders;
    std::map<int, ControllerListBase*> lists;
    std::vector<BuiltinText> builtinKeyboardLayouts;
    std::vector<SetAsideDocument> setAside;

    JUCE_DECLARE_NON_COPYABLE (ControllerFactory)
};
} // namespace control
