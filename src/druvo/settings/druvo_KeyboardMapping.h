#pragma once

// The computer keyboard's controller mapping of the program and the glue to
// its setting (keyboardControllerMapping, 0xff02001a): which keyboard layout
// is in use. Message thread.

#include <mapped/mapped_ControllersEditor.h>
#include <mapped/mapped_KeyboardControllerMapping.h>
#include <settings/settings_SettingsGroup.h>

namespace druvo
{
/** Writes the id of each newly loaded layout into the setting, once the
    control centre has its keyboard mapping (so the first load at start-up
    writes nothing). */
class KeyboardControllerMapping : public control::KeyboardControllerMapping
{
public:
    using control::KeyboardControllerMapping::KeyboardControllerMapping;
    void controllerChanged() override;
};

/** Loads the layout the setting names (its id 0: the keyboard list's first)
    into the program's keyboard mapping, made on the first call, and gives
    that mapping to the control centre. */
void applyKeyboardMapping (control::AliasTranslator* aliases);
/** When the setting names no layout, or one the list does not hold, the
    list's first layout becomes the control centre's keyboard mapping's. */
void reloadKeyboardMapping();
/** Resolves the keyboard mappings whose controls were unknown, once the
    program's keyboard mapping exists; tag is the caller's number. */
void retranslateKeyboardAliases (int tag);
/** The program's keyboard mapping, or null before the first apply. */
KeyboardControllerMapping* getKeyboardControllerMapping();
/** Lets the program's keyboard mapping go (shut-down; tests). */
void releaseKeyboardControllerMapping();

/** The "Keyboard" page of the preferences: the controller mapping editor over
    the keyboard layouts, editing the control centre's keyboard mapping. */
class KeyboardSettingsComponent : public juce::Component
{
public:
    KeyboardSettingsComponent();
    ~KeyboardSettingsComponent() override;
    void resized() override;
    control::ControllerMappingEditor& getEditor() noexcept { return *editor; }
    static int getNumLiveInstances() noexcept;

private:
    std::unique_ptr<control::ControllerMappingEditor> editor;
};

/** The keyboard's settings group: it stores nothing of its own (the layout in
    use is a setting); its page edits the keyboard mapping. */
class KeyboardSettings : public settings::KeyboardSettings
{
public:
    KeyboardSettings();
    ~KeyboardSettings() override;
    /** A new keyboard page (KeyboardSettingsComponent). */
    std::unique_ptr<juce::Component> createEditor() override;
    bool hasEditor() const override { return true; }
    static int getNumLiveInstances() noexcept;
};
} // namespace druvo
