#pragma once

// The plug-in object the library's entry point returns. It is a control
// target first (its controls live in the Video family), then the operations
// below, which the host calls through the object's table: their order is the
// interface, so an operation is never moved, removed or inserted, only ever
// added at the end. The numbers beside them are their places after the
// control target's operations (0-13). Every operation has a body that
// answers "no" or does nothing, so a plug-in overrides what it offers.
// The argument-less notifications tell the plug-in that something changed;
// it asks back through its shell.

#include <control/control_AliasTranslator.h>
#include <control/control_Controllable.h>
#include <control/control_ControlCenter.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

namespace settings { class SettingsManager; }

namespace pluginsdk
{
class PluginShell;

/** One skin patch, read by the host in place. Framework strings cross the
    boundary as objects of the shared framework build. */
struct LayoutModification
{
    enum Kind : int32_t
    {
        appendToChildren = 0,
        insertAsFirstChild = 1,
        insertBeforeTarget = 2,
        insertAfterTarget = 3,
        setBehaviourAttributes = 4
    };

    juce::String styleBasePath;
    /** Set: the host ignores the record. */
    bool skip = false;
    juce::String targetId;
    juce::String xml;
    int32_t kind = appendToChildren;
    juce::String styleXml;
    juce::String firstScript;
    juce::String secondScript;
    juce::String removalScript;
};

/** One controller mapping document: 8-bit text and its length in bytes. */
struct ControllerDocument
{
    const char* text = nullptr;
    int32_t length = 0;
};

/** A contiguous run of documents, read during the call. */
struct ControllerDocumentList
{
    const ControllerDocument* begin = nullptr;
    const ControllerDocument* end = nullptr;
};

class PluginObject : public control::Controllable
{
public:
    ~PluginObject() override = default;

    /*  14 */ virtual void unused14() {}
    /*  15 */ virtual void attachShell (PluginShell* shell) { juce::ignoreUnused (shell); }
    /*  16 */ virtual void setControlCenter (control::ControlCenter* centre) { juce::ignoreUnused (centre); }
    /*  17 */ virtual void setControlFamily (juce::uint8 family) { juce::ignoreUnused (family); }
    /*  18 */ virtual bool wantsNotifications (const char* familyName) { juce::ignoreUnused (familyName); return false; }
    /*  19 */ virtual juce::AudioFormat** getMediaFormats (int& count) { count = 0; return nullptr; }
    /*  20 */ virtual bool ownsReader (juce::AudioFormatReader* reader) { juce::ignoreUnused (reader); return false; }
    /*  21 */ virtual bool isDeckInUse (juce::uint8 deckNumber) { juce::ignoreUnused (deckNumber); return false; }
    /*  22 */ virtual void unused22() {}
    /*  23 */ virtual float getAverageFps() { return 0.0f; }
    /*  24 */ virtual void displaysChanged() {}
    /*  25 */ virtual void unused25() {}
    /*  26 */ virtual void layoutChanged() {}
    /*  27 */ virtual void setFxTweakDepth (bool on) { juce::ignoreUnused (on); }
    /*  28 */ virtual void unused28() {}
    /*  29 */ virtual void activate() {}
    /*  30 */ virtual void activated() {}
    /*  31 */ virtual bool performFxControl (int section, const void* command, int value, int effectCount) { juce::ignoreUnused (section, command, value, effectCount); return false; }
    /*  32 */ virtual bool queryFxControlState (int section, const void* key, void* result) { juce::ignoreUnused (section, key, result); return false; }
    /*  33 */ virtual bool controlsFxSection (int section) { juce::ignoreUnused (section); return false; }
    /*  34 */ virtual bool queryFxDisplayState (int section, bool& on, int& selection, double& depth, double& amount) { juce::ignoreUnused (section, on, selection, depth, amount); return false; }
    /*  35 */ virtual bool switchFx (int section, int on) { juce::ignoreUnused (section, on); return false; }
    /*  36 */ virtual bool setFxDepth (int section, double depth) { juce::ignoreUnused (section, depth); return false; }
    /*  37 */ virtual bool setFxAmount (int section, double amount) { juce::ignoreUnused (section, amount); return false; }
    /*  38 */ virtual bool setFxSelection (int section, int selection) { juce::ignoreUnused (section, selection); return false; }
    /*  39 */ virtual bool chooseFx (int section, int selection) { juce::ignoreUnused (section, selection); return false; }
    /*  40 */ virtual bool getCrossfaderGains (float& left, float& right) { juce::ignoreUnused (left, right); return false; }
    /*  41 */ virtual bool setCrossfader (float left, float right, float position, int extra) { juce::ignoreUnused (left, right, position, extra); return false; }
    /*  42 */ virtual void crossfaderAssignmentChanged (int side, int channel) { juce::ignoreUnused (side, channel); }
    /*  43 */ virtual void filterChannelLevel (int channel, float* level) { juce::ignoreUnused (channel, level); }
    /*  44 */ virtual bool setChannelLevel (int channel, float level) { juce::ignoreUnused (channel, level); return false; }
    /*  45 */ virtual bool setCoversState (int state) { juce::ignoreUnused (state); return false; }
    /*  46 */ virtual bool getCoversState (int& state) { juce::ignoreUnused (state); return false; }
    /*  47 */ virtual void deactivate() {}
    /*  48 */ virtual const char* getMenuDescription() { return nullptr; }
    /*  49 */ virtual bool performCommand (int commandId) { juce::ignoreUnused (commandId); return false; }
    /*  50 */ virtual bool isCommandTicked (int commandId) { juce::ignoreUnused (commandId); return false; }
    /*  51 */ virtual bool canAnalyse (const juce::String& path) { juce::ignoreUnused (path); return false; }
    /*  52 */ virtual void analyse (const juce::String& path, void* task, float progressStart, float progressEnd) { juce::ignoreUnused (path, task, progressStart, progressEnd); }
    /** A media file's picture, or a null image. Called on the thread that
        reads the file's tags (a worker), between attach and detach. */
    /*  53 */ virtual juce::Image getArtwork (const juce::File& mediaItem) { juce::ignoreUnused (mediaItem); return {}; }
    /*  54 */ virtual int getNumLayoutModifications() { return 0; }
    /*  55 */ virtual LayoutModification* getLayoutModification (int index) { juce::ignoreUnused (index); return nullptr; }
    /*  56 */ virtual void layoutModificationsApplied() {}
    /*  57 */ virtual void layoutModificationsRemoved() {}
    /*  58 */ virtual ControllerDocumentList* getMidiMappingDocuments() { return nullptr; }
    /*  59 */ virtual ControllerDocumentList* getKeyboardMappingDocuments() { return nullptr; }
    /*  60 */ virtual void aboutToDetach() {}
    /*  61 */ virtual void setAliasRegistry (control::AliasTranslator* registry) { juce::ignoreUnused (registry); }
    /*  62 */ virtual void crossfaderMoved (float position) { juce::ignoreUnused (position); }
    /*  63 */ virtual void channelFaderMoved (int channel, float level) { juce::ignoreUnused (channel, level); }
    /*  64 */ virtual void fxInputChanged (int inputChannel, int section) { juce::ignoreUnused (inputChannel, section); }
    /*  65 */ virtual void fxStateChanged (int section, int selection, bool on, double depth, double amount) { juce::ignoreUnused (section, selection, on, depth, amount); }
    /*  66 */ virtual void unused66() {}
    /*  67 */ virtual void unused67() {}
    /*  68 */ virtual void unused68() {}
    /*  69 */ virtual void unused69() {}
    /*  70 */ virtual int getNumSettings() { return 0; }
    /*  71 */ virtual int getSettingId (int index) { juce::ignoreUnused (index); return 0; }
    /*  72 */ virtual void settingChanged (settings::SettingsManager* store, int id) { juce::ignoreUnused (store, id); }
    /*  73 */ virtual void setSettingsManager (settings::SettingsManager* store) { juce::ignoreUnused (store); }
    /*  74 */ virtual void describeSetting (int id, juce::String& key, juce::var& defaultValue, juce::String& label) { juce::ignoreUnused (id, key, defaultValue, label); }
    /*  75 */ virtual bool isListSetting (int id) { juce::ignoreUnused (id); return false; }
    /*  76 */ virtual juce::StringArray* getListItems (int id) { juce::ignoreUnused (id); return nullptr; }
    /*  77 */ virtual void getRange (int id, int& minimum, int& maximum) { juce::ignoreUnused (id, minimum, maximum); }
    /*  78 */ virtual void notify78() {}
    /*  79 */ virtual void notify79() {}
    /*  80 */ virtual void notify80() {}
    /*  81 */ virtual void notify81() {}
    /*  82 */ virtual void notify82() {}
    /*  83 */ virtual void unused83() {}
    /*  84 */ virtual void cuePointChanged (juce::uint8 deck, double position, int index) { juce::ignoreUnused (deck, position, index); }
    /*  85 */ virtual void cueStateChanged (juce::uint8 deck, int state) { juce::ignoreUnused (deck, state); }
    /*  86 */ virtual void notify86() {}
    /*  87 */ virtual void notify87() {}
    /*  88 */ virtual void notify88() {}
    /*  89 */ virtual void notify89() {}
    /*  90 */ virtual void notify90() {}
    /*  91 */ virtual void notify91() {}
    /*  92 */ virtual void unused92() {}
    /*  93 */ virtual void locatorChanged (juce::uint8 deck, int locator, double position) { juce::ignoreUnused (deck, locator, position); }
    /*  94 */ virtual void notify94() {}
    /*  95 */ virtual void notify95() {}
    /*  96 */ virtual void notify96() {}
    /*  97 */ virtual void unused97() {}
    /*  98 */ virtual void notify98() {}
    /*  99 */ virtual void notify99() {}
    /* 100 */ virtual void notify100() {}
    /* 101 */ virtual void notify101() {}
    /* 102 */ virtual void notify102() {}
    /* 103 */ virtual void notify103() {}
    /* 104 */ virtual void activeLoopChanged (juce::uint8 deck, bool valid) { juce::ignoreUnused (deck, valid); }
    /* 105 */ virtual void loopFlagsChanged (juce::uint8 deck, bool valid) { juce::ignoreUnused (deck, valid); }
    /* 106 */ virtual void loopOff (juce::uint8 deck, bool valid) { juce::ignoreUnused (deck, valid); }
    /* 107 */ virtual void notify107() {}
    /* 108 */ virtual void trackLoaded (juce::uint8 deck, const char* path) { juce::ignoreUnused (deck, path); }
    /* 109 */ virtual void notify109() {}
    /* 110 */ virtual void notify110() {}
    /* 111 */ virtual void notify111() {}
    /* 112 */ virtual void notify112() {}
    /* 113 */ virtual void notify113() {}
    /* 114 */ virtual void notify114() {}
    /* 115 */ virtual void notify115() {}
    /* 116 */ virtual void notify116() {}
    /* 117 */ virtual void notify117() {}
    /* 118 */ virtual void notify118() {}
    /* 119 */ virtual void notify119() {}
    /* 120 */ virtual void notify120() {}
    /* 121 */ virtual void notify121() {}
    /* 122 */ virtual void notify122() {}
    /* 123 */ virtual void notify123() {}
    /* 124 */ virtual void notify124() {}
    /* 125 */ virtual void notify125() {}
    /* 126 */ virtual void notify126() {}
    /* 127 */ virtual void notify127() {}
    /* 128 */ virtual void notify128() {}
    /* 129 */ virtual void notify129() {}
    /* 130 */ virtual void notify130() {}
    /* 131 */ virtual void notify131() {}
    /* 132 */ virtual void notify132() {}
    /* 133 */ virtual void notify133() {}
    /* 134 */ virtual void notify134() {}
    /* 135 */ virtual void notify135() {}
    /* 136 */ virtual void notify136() {}
    /* 137 */ virtual void notify137() {}
    /* 138 */ virtual void notify138() {}
    /* 139 */ virtual void notify139() {}
    /* 140 */ virtual void notify140() {}
    /* 141 */ virtual void beatClockChanged (bool flag, double beatRatio, double barRatio) { juce::ignoreUnused (flag, beatRatio, barRatio); }
    /* 142 */ virtual void notify142() {}
};

/** The library's exports, unmangled. */
using InitPluginInstanceFunction = PluginObject* (*) (const char* text);
using ShutdownPluginFunction = void (*)();
using PluginVersionerFunction = int32_t (*) (char* buffer);

/** A plug-in object with no controls of its own: its control target answers
    "none" everywhere. */
class PluginObjectWithoutControls : public PluginObject
{
public:
    int getNumControls() override { return 0; }
    bool getControlInfo (int, control::ControlInfo&) override { return false; }
    bool perform (const control::ControlCommand&, const control::Modifiers&) override { return false; }
    using control::Controllable::perform;
    bool performHere (const control::ControlCommand&, const control::Modifiers&) override { return false; }
    control::Controllable* getNextControllable() override { return nullptr; }
    bool findControlInfo (const control::ControlAddress&, control::ControlInfo&) override { return false; }
    bool getControlValue (const control::ControlAddress&, control::ControlValue&) override { return false; }
    void controllableHook (int) override {}
};

constexpr const char* initPluginInstanceName = "initPluginInstance";
constexpr const char* shutdownPluginName = "shutdownPlugin";
constexpr const char* pluginVersionerName = "pluginVersioner";
} // namespace pluginsdk
