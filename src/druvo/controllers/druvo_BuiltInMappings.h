#pragma once

// The MIDI controller mapping documents built into the program: the family's
// list of 76 (the first is the remote control's own, kept apart from the
// user's list) and the edition's list of 13. Each document is a controller
// mapping document of kind "midi" with the controller's model, maker,
// version and PC device name; both lists refer to one shared text for the
// same controller and version. The edition's 13 controllers carry the layout
// of README.md in this folder; the others' mappings are empty so far.

#include <cstddef>
#include <vector>

namespace druvo
{
struct BuiltInMappingDocument
{
    const char* text = nullptr;   // UTF-8 XML, lives for the whole process
    std::size_t length = 0;       // bytes, without the terminating zero
    bool internal = false;        // the remote control's document
};

/** The description of one built-in controller. */
struct BuiltInController
{
    const char* manufacturer;   // empty for none
    const char* model;
    const char* version;
    const char* pcDevice;
};

/** The family's 76 controllers and the edition's 13, in list order. */
const std::vector<BuiltInController>& getFamilyControllers();
const std::vector<BuiltInController>& getEditionControllers();

/** Appends the family's 76 documents (only the first internal); without the
    five Pioneer CDJ documents ("CDJ-350" to "CDJ-2000") when they are left
    to the players' HID drivers. */
void appendFamilyMappings (std::vector<BuiltInMappingDocument>& list, bool leaveOutCdjMidiMappings = false);
/** Appends the edition's 13 documents (none internal). */
void appendEditionMappings (std::vector<BuiltInMappingDocument>& list);
} // namespace druvo
