// A stand-in for the video plug-in, for the host's tests and app checks. It
// offers two commands in the View menu ("Stand-in Screen", 0x20100, after
// "Full Screen"; "Stand-in Crossfader", 0x20101, which takes the
// crossfader over with the gains 0 and 1: side A silent, side B full; and
// "Stand-in Deck A Video", 0x20102, after which it reports deck A in use;
// "Stand-in Shell", 0x20103, which asks the host's shell a round of
// questions, moves the crossfader fully left, has its screen's window made
// anew and asks once from a thread of its own, journalling each answer),
// follows the decks (their loads, play state, cue and loops) and the mixer
// (crossfader, channel faders, crossfader sides), one skin patch (a magenta block appended to "fxLine",
// holding the native window "ondrixStandinScreen" that it fills green from a thread of its own
// over a display connection of its own, and a button bound to its one control,
// "fam(Video)[0x1].StandinScreen", which toggles the screen like its command; a
// second record marked skipped and a third of an unknown kind that the host must pass over), two
// settings (one shown, one hidden that carries a value of its own) and a
// version description. Every call the host makes is appended as one line to
// the journal named by ONDRIX_STANDIN_JOURNAL (nothing without it).
//
// Built in variants: ONDRIX_STANDIN_NO_ENTRY leaves initPluginInstance out,
// ONDRIX_STANDIN_NULL makes it answer null, ONDRIX_STANDIN_THROW makes it
// throw. The framework and control symbols come from the program that loads
// it.

#include <pluginsdk/pluginsdk_PluginObject.h>
#include <pluginsdk/pluginsdk_PluginShell.h>
#include <task/task_Task.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#define ONDRIX_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
void journal (const char* format, ...) __attribute__ ((format (printf, 1, 2)));

void journal (const char* format, ...)
{
    const char* path = std::getenv ("ONDRIX_STANDIN_JOURNAL");
    if (path == nullptr || *path == 0)
        return;
    if (FILE* file = std::fopen (path, "a"))
    {
        va_list args;
        va_start (args, format);
        std::vfprintf (file, format, args);
        va_end (args);
        std::fputc ('\n', file);
        std::fclose (file);
    }
}

constexpr int screenCommand = 0x20100;
constexpr int crossfaderCommand = 0x20101;
constexpr int deckVideoCommand = 0x20102;
constexpr int shellCommand = 0x20103;
constexpr int shownSettingId = 1;
constexpr int hiddenSettingId = 2;

const char* const menuDescription =
    "<menu>"
    "<AddEntry TopLevelMenuIndex=\"1\" CommandID=\"131328\" Name=\"Stand-in Screen\" AfterCommandID=\"131157\"/>"
    "<AddEntry TopLevelMenuIndex=\"1\" CommandID=\"131329\" Name=\"Stand-in Crossfader\" AfterCommandID=\"131328\"/>"
    "<AddEntry TopLevelMenuIndex=\"1\" CommandID=\"131330\" Name=\"Stand-in Deck A Video\" AfterCommandID=\"131329\"/>"
    "<AddEntry TopLevelMenuIndex=\"1\" CommandID=\"131331\" Name=\"Stand-in Shell\" AfterCommandID=\"131330\"/>"
    "</menu>";

const char* const versionText =
    "<plugin name=\"Stand-in\" version=\"1.0\" versionString=\"1.0 (stand-in)\" tandroVersion=\"2.3.0\"/>";

// A media format of its own ("Stand-in Video", ".standin" files) that opens
// nothing: enough for the host to add and remove it.
class StandinFormat final : public juce::AudioFormat
{
public:
    StandinFormat() : juce::AudioFormat ("Stand-in Video", ".standin") {}
    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return false; }
    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool) override { return nullptr; }
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    using juce::AudioFormat::createWriterFor;
};

// Fills the native window green about 25 times a second on its own X
// connection, under the render lock. X errors (a window gone with the skin)
// come back on that connection as events and are dropped.
class GreenRenderer
{
public:
    struct Lock final : public pluginsdk::RenderLock
    {
        bool mayMoveWindow() override { return true; }
    };

    ~GreenRenderer() { stop(); }

    Lock& getLock() noexcept { return lock; }

    void start (juce::pointer_sized_int handle)
    {
        stop();
        window = (xcb_window_t) handle;
        running = true;
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        xcb_connection_t* connection = xcb_connect (nullptr, nullptr);
        if (xcb_connection_has_error (connection) != 0)
        {
            journal ("native window: no display connection");
            xcb_disconnect (connection);
            return;
        }
        const xcb_gcontext_t gc = xcb_generate_id (connection);
        const uint32_t green = 0x00ff00;
        xcb_create_gc (connection, gc, window, XCB_GC_FOREGROUND, &green);
        bool drawn = false;
        while (running)
        {
            {
                const std::lock_guard<std::mutex> guard (lock.mutex);
                lock.changed = 0;
                if (xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply (connection, xcb_get_geometry (connection, window), nullptr))
                {
                    const xcb_rectangle_t all { 0, 0, geometry->width, geometry->height };
                    xcb_poly_fill_rectangle (connection, window, gc, 1, &all);
                    xcb_flush (connection);
                    if (! drawn && geometry->width > 1)
                        journal ("native window filled green %dx%d", (int) geometry->width, (int) geometry->height);
                    drawn = drawn || geometry->width > 1;
                    std::free (geometry);
                }
            }
            while (xcb_generic_event_t* event = xcb_poll_for_event (connection))
                std::free (event);
            std::this_thread::sleep_for (std::chrono::milliseconds (40));
        }
        xcb_free_gc (connection, gc);
        xcb_disconnect (connection);
    }

    Lock lock;
    std::thread thread;
    std::atomic<bool> running { false };
    xcb_window_t window = 0;
};

constexpr const char* screenId = "ondrixStandinScreen";

// One controller document of each kind, brought with the plug-in.
const char* const midiDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><version major=\"1\" minor=\"0\"/><controller kind=\"midi\">"
    "<id ID=\"4242001\"/><properties Model=\"Stand-in Video Pad\" Manufacturer=\"Stand-in\" Version=\"1\" Publisher=\"\" "
    "PCDevice=\"Stand-in Pad\" MacDevice=\"\" HiRes=\"\"/><icon/><mappings><input-mappings/><output-mappings/></mappings></controller></main>";
const char* const keyboardDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><version major=\"1\" minor=\"0\"/><controller kind=\"keyboard\">"
    "<id ID=\"4242002\"/><properties Model=\"Stand-in Video Keys\" Manufacturer=\"Stand-in\" Version=\"1\" Publisher=\"\" "
    "PCDevice=\"\" MacDevice=\"\" HiRes=\"\"/><icon/><mappings><input-mappings/><output-mappings/></mappings></controller></main>";

// Its one control, in the Video family: the screen switch.
const control::ControlAddress screenControl ((juce::uint8) 9, (juce::uint8) 1, (juce::uint8) 1);

class StandinPlugin final : public pluginsdk::PluginObject
{
public:
    StandinPlugin()
    {
        patch.targetId = "fxLine";
        patch.kind = pluginsdk::LayoutModification::appendToChildren;
        patch.xml = "<block id=\"ondrixStandinBlock\" class=\"ondrixStandin\">"
                    "<native id=\"ondrixStandinScreen\" class=\"ondrixStandinScreen\"/>"
                    "<button id=\"ondrixStandinSwitch\" class=\"ondrixStandinSwitch\" controlAddress=\"fam(Video)[0x1].StandinScreen\"/>"
                    "</block>";
        patch.styleXml = "<head><style><ondrixStandin width=\"160\" height=\"100%\" xPositionning=\"center\" "
                         "background-color=\"ffff00ff\"/>"
                         "<ondrixStandinScreen width=\"80\" height=\"100%\" xPositionning=\"center\"/>"
                         "<ondrixStandinSwitch x=\"126\" y=\"4\" width=\"30\" height=\"20\" background-color=\"ff00c0ff\"/></style></head>";
        patch.removalScript = "";
        skipped.skip = true;
        skipped.targetId = "fxLine";
        skipped.xml = "<block id=\"ondrixSkippedBlock\" class=\"ondrixStandin\"/>";
        // A record of a kind the host does not know: it must be passed over.
        unknownKind.targetId = "fxLine";
        unknownKind.kind = 9;
        unknownKind.xml = "<block id=\"ondrixUnknownKindBlock\" class=\"ondrixStandin\"/>";
    }

    ~StandinPlugin() override
    {
        renderer.stop();
        journal ("destructor");
    }

    // The control target: one switch, found by the control centre and the
    // device mapper as the Video family's first device.
    int getNumControls() override { return 1; }
    bool getControlInfo (int index, control::ControlInfo& info) override
    {
        if (index != 0)
            return false;
        info.address = screenControl;
        info.name = "StandinScreen";
        info.label = "Stand-in Screen";
        info.category = "Video";
        info.group = "Video";
        info.valueType = control::ControlValue::logicType;
        info.direction = control::ControlInfo::InputOutput;
        return true;
    }
    bool findControlInfo (const control::ControlAddress& address, control::ControlInfo& info) override
    {
        return address.getFamily() == screenControl.getFamily() && address.getControl() == screenControl.getControl()
               && getControlInfo (0, info);
    }
    bool perform (const control::ControlCommand& command, const control::Modifiers& modifiers) override
    {
        return performHere (command, modifiers);
    }
    using control::Controllable::perform;
    bool performHere (const control::ControlCommand& command, const control::Modifiers&) override
    {
        if (command.address.getFamily() != screenControl.getFamily() || command.address.getControl() != screenControl.getControl())
            return false;
        screenOn = ! screenOn;
        journal ("perform StandinScreen %d", screenOn ? 1 : 0);
        return true;
    }
    control::Controllable* getNextControllable() override { return nullptr; }
    bool getControlValue (const control::ControlAddress& address, control::ControlValue& value) override
    {
        if (address.getFamily() != screenControl.getFamily() || address.getControl() != screenControl.getControl())
            return false;
        value = control::ControlValue::logic (screenOn);
        return true;
    }
    void controllableHook (int) override {}

    void attachShell (pluginsdk::PluginShell* s) override { shell = s; journal ("attachShell"); }
    void setControlCenter (control::ControlCenter* c) override { journal ("setControlCenter %s", c != nullptr ? "set" : "none"); }
    void setControlFamily (juce::uint8 family) override { journal ("setControlFamily %d", (int) family); }
    bool wantsNotifications (const char* family) override
    {
        journal ("wantsNotifications %s", family != nullptr ? family : "(null)");
        return family != nullptr
               && (std::strcmp (family, "Player") == 0 || std::strcmp (family, "Mixer") == 0 || std::strcmp (family, "SamplePlayer") == 0
                   || std::strcmp (family, "Fx") == 0);
    }
    juce::AudioFormat** getMediaFormats (int& count) override
    {
        count = 1;
        return formats;
    }
    void trackLoaded (juce::uint8 deck, const char* path) override { journal ("trackLoaded %d %s", (int) deck, path != nullptr ? path : "(null)"); }
    bool isDeckInUse (juce::uint8 deck) override
    {
        journal ("isDeckInUse %d", (int) deck);
        return deck == 1 && deckAVideo;
    }
    float getAverageFps() override { return 24.5f; }
    void displaysChanged() override { journal ("displaysChanged"); }
    // A cover for the files named so (the tagger's thread asks).
    juce::Image getArtwork (const juce::File& mediaItem) override
    {
        if (! mediaItem.getFileName().contains ("standin-cover"))
            return {};
        journal ("getArtwork %s", mediaItem.getFileName().toRawUTF8());
        juce::Image cover (juce::Image::RGB, 8, 8, false);
        cover.clear (cover.getBounds(), juce::Colour (0xffff8000));
        return cover;
    }
    void setFxTweakDepth (bool on) override { journal ("setFxTweakDepth %d", on ? 1 : 0); }
    void activate() override { journal ("activate"); }
    void activated() override { journal ("activated"); }
    void deactivate() override { journal ("deactivate"); }
    const char* getMenuDescription() override { return menuDescription; }
    bool performCommand (int id) override
    {
        journal ("performCommand %d", id);
        if (id == crossfaderCommand)
        {
            crossfaderTaken = ! crossfaderTaken.load();
            journal ("crossfader taken %d", crossfaderTaken.load() ? 1 : 0);
            return true;
        }
        if (id == shellCommand)
        {
            askTheShell();
            return true;
        }
        if (id == deckVideoCommand)
        {
            deckAVideo = ! deckAVideo;
            return true;
        }
        if (id != screenCommand)
            return false;
        screenOn = ! screenOn;
        return true;
    }
    bool isCommandTicked (int id) override
    {
        return (id == screenCommand && screenOn) || (id == crossfaderCommand && crossfaderTaken.load())
               || (id == deckVideoCommand && deckAVideo);
    }

    // The mixer. The gains are asked on the audio thread: nothing is journalled there.
    bool getCrossfaderGains (float& left, float& right) override
    {
        if (! crossfaderTaken.load (std::memory_order_relaxed))
            return false;
        left = 0.0f;
        right = 1.0f;
        return true;
    }
    bool setCrossfader (float, float, float position, int) override { journal ("setCrossfader %.2f", (double) position); return false; }
    void crossfaderAssignmentChanged (int side, int channel) override { journal ("crossfaderAssignmentChanged %d %d", side, channel); }
    void crossfaderMoved (float position) override { journal ("crossfaderMoved %.2f", (double) position); }
    void channelFaderMoved (int channel, float level) override { journal ("channelFaderMoved %d %.2f", channel, (double) level); }

    // The effect sections: it hears their state and inputs, and takes over
    // choosing an effect.
    void fxStateChanged (int section, int selection, bool on, double depth, double amount) override
    {
        journal ("fxStateChanged %d %d %d %.2f %.2f", section, selection, on ? 1 : 0, depth, amount);
    }
    void fxInputChanged (int input, int section) override { journal ("fxInputChanged %d %d", input, section); }
    // The covers: heard, left to the deck panel.
    bool setCoversState (int state) override { journal ("setCoversState %d", state); return false; }
    void layoutChanged() override { journal ("layoutChanged"); }
    // Analysis of the files named so, on the task pool's thread.
    bool canAnalyse (const juce::String& path) override { return path.contains ("standin-analyse"); }
    void analyse (const juce::String& path, void* task, float start, float end) override
    {
        journal ("analyse %s %s %.0f %.0f", juce::File (path).getFileName().toRawUTF8(), task != nullptr ? "task" : "no task", (double) start, (double) end);
        // Done with its share: the analysis goes on from there.
        if (task != nullptr && end >= start)
            static_cast<task::Task*> (task)->setProgress (end, true);
    }
    // The effect sections: it takes over choosing an effect.
    bool setFxSelection (int section, int selection) override
    {
        journal ("setFxSelection %d %d", section, selection);
        return true;
    }

    // The decks: the play state asks back for deck A's position.
    void notify112() override
    {
        journal ("playbackStateChanged %s", shell != nullptr && shell->getDeckPosition (0) >= 0.0 ? "deck A there" : "no deck A");
    }
    void notify109() override { journal ("trackChanged"); }
    void cueStateChanged (juce::uint8 deck, int state) override { journal ("cueStateChanged %d %d", (int) deck, state); }
    void cuePointChanged (juce::uint8 deck, double position, int valid) override { journal ("cuePointChanged %d %.0f %d", (int) deck, position, valid); }
    void activeLoopChanged (juce::uint8 deck, bool valid) override { journal ("activeLoopChanged %d %d", (int) deck, valid ? 1 : 0); }
    // The samplers and the beat clock: the first of each is enough to tell.
    void notify113() override { journalOnce (positionHeard, "positionChanged"); }
    void notify127() override { journalOnce (sampleHeard, "sampleChanged"); }
    void notify130() override { journalOnce (samplePlayHeard, "samplePlaybackStateChanged"); }
    void beatClockChanged (bool, double beatRatio, double barRatio) override
    {
        if (beatRatio >= 0.0 && beatRatio <= 100.0 && barRatio >= 0.0 && barRatio <= 100.0)
            journalOnce (clockHeard, "beatClockChanged in range");
        else
            journal ("beatClockChanged out of range %.1f %.1f", beatRatio, barRatio);
    }

    pluginsdk::ControllerDocumentList* getMidiMappingDocuments() override
    {
        journal ("getMidiMappingDocuments");
        return &midiDocuments;
    }
    pluginsdk::ControllerDocumentList* getKeyboardMappingDocuments() override { return &keyboardDocuments; }

    int getNumLayoutModifications() override { return 3; }
    pluginsdk::LayoutModification* getLayoutModification (int index) override
    {
        return index == 0 ? &patch : index == 1 ? &skipped : index == 2 ? &unknownKind : nullptr;
    }
    void layoutModificationsApplied() override
    {
        journal ("layoutModificationsApplied");
        // Its screen is in the skin now: it draws into it.
        const auto handle = shell != nullptr ? shell->attachNativeWindow (screenId, &renderer.getLock()) : 0;
        journal ("attachNativeWindow %s", handle != 0 ? "given" : "none");
        screenHandle = handle;
        if (handle != 0)
            renderer.start (handle);
        if (shell != nullptr)
            journal ("attachNativeWindow of no window %s", shell->attachNativeWindow ("ondrixNoSuchScreen", &renderer.getLock()) == 0 ? "none" : "given");
    }
    void layoutModificationsRemoved() override { journal ("layoutModificationsRemoved"); }
    void aboutToDetach() override
    {
        journal ("aboutToDetach");
        renderer.stop();
        if (shell != nullptr)
            shell->detachNativeWindow (screenId);
    }
    void setAliasRegistry (control::AliasTranslator* registry) override { journal ("setAliasRegistry %s", registry != nullptr ? "set" : "none"); }

    int getNumSettings() override { return 2; }
    int getSettingId (int index) override { return index == 0 ? shownSettingId : index == 1 ? hiddenSettingId : 0; }
    void setSettingsManager (settings::SettingsManager* store) override { journal ("setSettingsManager %s", store != nullptr ? "set" : "none"); }
    void settingChanged (settings::SettingsManager*, int id) override { journal ("settingChanged %d", id); }
    void describeSetting (int id, juce::String& key, juce::var& defaultValue, juce::String& label) override
    {
        if (id == shownSettingId)
        {
            key = "Stand-in Mirror";
            defaultValue = false;
            label = "Mirror the stand-in screen";
        }
        else if (id == hiddenSettingId)
        {
            key = "Stand-in Token";
            defaultValue = 4242;
            label = "hidden";
        }
    }

private:
    static void journalOnce (bool& done, const char* line)
    {
        if (! done)
            journal ("%s", line);
        done = true;
    }

    void askTheShell()
    {
        if (shell == nullptr)
            return;
        const char* location = shell->getTrackLocation (999999);
        journal ("getTrackLocation unknown \"%s\"", location != nullptr ? location : "(null)");
        journal ("getDataSourceRegistry %s", shell->getDataSourceRegistry() != nullptr ? "set" : "none");
        const control::ControlAddress address ((juce::uint8) 9, (juce::uint8) 1, (juce::uint8) 7);
        void* first = shell->getTakeOverState (address);
        void* second = shell->getTakeOverState (address);
        journal ("getTakeOverState %s", first != nullptr && first == second ? "kept" : "not kept");
        shell->broadcastLogicState (9, 1, 7, true);
        shell->broadcastIntegerState (9, 1, 8, 3);
        shell->notifyFxChanged (0);
        shell->notifyFxChanged (7);
        shell->markTrackPlayed (999999);
        shell->setCrossfaderPosition (0.0, true, true);
        float left = -1.0f, right = -1.0f, position = -1.0f;
        shell->getCrossfaderState (left, right, position);
        journal ("getCrossfaderState %.2f", (double) position);
        // Its screen's window made anew: it draws into the new one.
        renderer.stop();
        shell->recreateNativeWindow (screenId);
        const auto handle = shell->attachNativeWindow (screenId, &renderer.getLock());
        journal ("recreateNativeWindow %s", handle != 0 && handle != screenHandle ? "new window" : "same or none");
        screenHandle = handle;
        if (handle != 0)
            renderer.start (handle);
        // The shell is the message thread's: from here it must refuse.
        double offThread = 0.0;
        std::thread asker ([this, &offThread] { offThread = shell->getDeckPosition (0); });
        asker.join();
        journal ("getDeckPosition off the message thread %.0f", offThread);
    }

    pluginsdk::PluginShell* shell = nullptr;
    GreenRenderer renderer;
    juce::pointer_sized_int screenHandle = 0;
    const pluginsdk::ControllerDocument documents[2] { { midiDocument, (int32_t) std::strlen (midiDocument) },
                                                       { keyboardDocument, (int32_t) std::strlen (keyboardDocument) } };
    pluginsdk::ControllerDocumentList midiDocuments { documents, documents + 1 };
    pluginsdk::ControllerDocumentList keyboardDocuments { documents + 1, documents + 2 };
    bool positionHeard = false, sampleHeard = false, samplePlayHeard = false, clockHeard = false;
    pluginsdk::LayoutModification patch, skipped, unknownKind;
    StandinFormat format;
    juce::AudioFormat* formats[1] { &format };
    bool screenOn = false, deckAVideo = false;
    std::atomic<bool> crossfaderTaken { false };
};
} // namespace

#if ! ONDRIX_STANDIN_NO_ENTRY
ONDRIX_EXPORT pluginsdk::PluginObject* initPluginInstance (const char* text)
{
    journal ("initPluginInstance \"%s\"", text != nullptr ? text : "(null)");
   #if ONDRIX_STANDIN_NULL
    return nullptr;
   #elif ONDRIX_STANDIN_THROW
    throw std::runtime_error ("stand-in refuses to start");
   #else
    return new StandinPlugin();
   #endif
}
#endif

ONDRIX_EXPORT void shutdownPlugin() { journal ("shutdownPlugin"); }

ONDRIX_EXPORT int32_t pluginVersioner (char* buffer)
{
    const auto length = (int32_t) std::strlen (versionText);
    if (buffer != nullptr)
        std::memcpy (buffer, versionText, (size_t) length + 1);
    return length;
}
