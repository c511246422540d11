#pragma once

// The host's side of the plug-in interface: what the plug-in calls back. The
// host's adapter implements it and hands it to the plug-in object right after
// wrapping it; the plug-in keeps the pointer until it is deleted and never
// deletes it. Like the object's table, the order of the operations is the
// interface: new operations are only ever added at the end. Texts the
// plug-in passes as plain pointers are zero-terminated; the host refuses
// null ones. Deck indices are 0-based here (0 = deck A).

#include <control/control_ControlCenter.h>
#include <skarn/skarn_HeavyWeightWindowComponent.h>

#include <juce_graphics/juce_graphics.h>

namespace settings { class SettingsManager; class BoolPropertyEditor; class ListPropertyEditor; }
namespace maquillage { class DataSourceRegistry; }

namespace pluginsdk
{
/** The plug-in's lock around drawing into a native window it was given:
    the plug-in makes and owns it, the host's window takes turns with it. */
using RenderLock = skarn::RenderLock;

class PluginShell
{
public:
    virtual ~PluginShell() = default;

    /*  1 */ virtual double getDeckPosition (int deck) = 0;
    /*  2 */ virtual float getCrossfaderSideLevel (int side) = 0;
    /*  3 */ virtual const char* getTrackLocation (int trackId) = 0;
    /*  4 */ virtual juce::pointer_sized_int attachNativeWindow (const char* componentId, RenderLock* lock) = 0;
    /*  5 */ virtual void recreateNativeWindow (const char* componentId) = 0;
    /*  6 */ virtual void detachNativeWindow (const char* componentId) = 0;
    /*  7 */ virtual control::ControlCenter* getControlCenter() = 0;
    /*  8 */ virtual maquillage::DataSourceRegistry* getDataSourceRegistry() = 0;
    /*  9 */ virtual int getNumMonitors() = 0;
    /* 10 */ virtual juce::LookAndFeel* getLookAndFeel() = 0;
    /* 11 */ virtual void showMessage (int iconType, const char* title, const char* message) = 0;
    /* 12 */ virtual juce::String makeString (const char* text, bool translate) = 0;
    /* 13 */ virtual void broadcastLogicState (int family, int index, int control, bool value) = 0;
    /* 14 */ virtual void broadcastIntegerState (int family, int index, int control, int value) = 0;
    /* 15 */ virtual settings::BoolPropertyEditor* createBoolEditor() = 0;
    /* 16 */ virtual settings::ListPropertyEditor* createListEditor (const juce::StringArray items) = 0;
    /* 17 */ virtual juce::Image createImage (int pixelFormat, int width, int height, bool clear, int imageType) = 0;
    /* 18 */ virtual settings::SettingsManager* getSettingsManager() = 0;
    /* 19 */ virtual const juce::File& getTemporaryFolder() = 0;
    /* 20 */ virtual void sendCurrentState() = 0;
    /* 21 */ virtual void setSettingValue (int settingId, int value) = 0;
    /* 22 */ virtual void setFxState (int section, int selection, bool on, double depth, double amount) = 0;
    /* 23 */ virtual void notifyFxChanged (int section) = 0;
    /* 24 */ virtual void getFxState (int section, bool& on, int& selection, double& depth, double& amount) = 0;
    /* 25 */ virtual void setCrossfaderPosition (double position, bool moveSlider, bool flag) = 0;
    /* 26 */ virtual void getCrossfaderState (float& leftGain, float& rightGain, float& position) = 0;
    /* 27 */ virtual void notifyChannelFadersChanged() = 0;
    /* 28 */ virtual void getChannelFaderLevel (int channel, float& level) = 0;
    /* 29 */ virtual void setChannelFaderLevel (int channel, float level, int ignored) = 0;
    /* 30 */ virtual void notifyChannelFaderChanged (int channel, int ignored) = 0;
    /* 31 */ virtual juce::String runScript (const char* script) = 0;
    /* 32 */ virtual bool evaluateCondition (const char* script, int flag) = 0;
    /* 33 */ virtual bool canLoadDeckA() = 0;
    /* 34 */ virtual bool canLoadDeckB() = 0;
    /* 35 */ virtual void* getTakeOverState (control::ControlAddress address) = 0;
    /* 36 */ virtual void reportDeckLoadError (int deck) = 0;
    /* 37 */ virtual void markTrackPlayed (int trackId) = 0;
};
} // namespace pluginsdk
