#include "maquillage_GuiActionManager.h"

#include "maquillage_LayoutManager.h"

#include <core/core_Singleton.h>

#include <libplatform/libplatform.h>
#include <v8.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace maquillage
{
namespace
{
core::Singleton<GuiActionManager>& holder()
{
    static core::Singleton<GuiActionManager> instance (core::Singleton<GuiActionManager>::AfterDeletion::createAgain);
    return instance;
}

// V8 is initialised once per process, with its default platform.
void initialiseV8()
{
    static std::unique_ptr<v8::Platform> platform;
    static const bool done = []
    {
        platform = v8::platform::NewDefaultPlatform();
        v8::V8::InitializePlatform (platform.get());
        return v8::V8::Initialize();
    }();
    juce::ignoreUnused (done);
}

v8::Local<v8::String> toV8 (v8::Isolate* isolate, const juce::String& text)
{
    // The whole UTF-8 text, by its byte length: non-ASCII characters cross intact.
    return v8::String::NewFromUtf8 (isolate, text.toRawUTF8(), v8::NewStringType::kNormal,
                                    (int) text.getNumBytesAsUTF8())
        .FromMaybe (v8::String::Empty (isolate));
}

juce::String fromV8 (v8::Isolate* isolate, v8::Local<v8::Value> value)
{
    v8::String::Utf8Value text (isolate, value);
    return *text != nullptr ? juce::String::fromUTF8 (*text, text.length()) : juce::String();
}

/** A number argument truncated toward zero, or false for a missing or non-numeric one. */
bool integerArgument (const v8::FunctionCallbackInfo<v8::Value>& info, int index, juce::int64& out)
{
    if (index >= info.Length())
        return false;
    double number = 0;
    if (! info[index]->NumberValue (info.GetIsolate()->GetCurrentContext()).To (&number) || ! std::isfinite (number))
        return false;
    number = juce::jlimit ((double) std::numeric_limits<juce::int32>::min(), (double) std::numeric_limits<juce::int32>::max(),
                           std::trunc (number));
    out = (juce::int64) number;
    return true;
}
}

//==============================================================================
/** The V8 side: the isolate, the context and the watchdog. */
class GuiActionManager::Engine : private juce::Thread
{
public:
    explicit Engine (GuiActionManager& o)
        : juce::Thread ("Script watchdog"),
          owner (o)
    {
        initialiseV8();
        params.array_buffer_allocator = v8::ArrayBuffer::Allocator::NewDefaultAllocator();
        isolate = v8::Isolate::New (params);
        startThread();
    }

    ~Engine() override
    {
        signalThreadShouldExit();
        wake.signal();
        stopThread (5000);
        context.Reset();
        isolate->Dispose();
        delete params.array_buffer_allocator;
    }

    bool hasContext() const noexcept { return ! context.IsEmpty(); }

    void reset() { context.Reset(); }

    bool run (const juce::String& source, const juce::String& name, juce::String& result)
    {
        v8::Isolate::Scope isolateScope (isolate);
        v8::HandleScope handles (isolate);
        auto local = getContext();
        v8::Context::Scope contextScope (local);
        v8::TryCatch tryCatch (isolate);

        const bool outermost = depth++ == 0;
        if (outermost)
        {
            runStart = juce::Time::getMillisecondCounter();
            running = true;
            wake.signal();
        }

        bool ok = false;
        v8::ScriptOrigin origin (isolate, toV8 (isolate, name));
        v8::Local<v8::Script> script;
        if (v8::Script::Compile (local, toV8 (isolate, source), &origin).ToLocal (&script))
        {
            v8::Local<v8::Value> value;
            if (script->Run (local).ToLocal (&value))
            {
                if (! value->IsUndefined())
                    result = fromV8 (isolate, value);
                ok = true;
            }
        }

        if (outermost)
        {
            running = false;
            ++generation;
        }
        --depth;

        if (! ok)
            report (tryCatch, name);

        if (outermost && isolate->IsExecutionTerminating())
            isolate->CancelTerminateExecution();
        return ok;
    }

private:
    v8::Local<v8::Context> getContext()
    {
        if (context.IsEmpty())
        {
            auto globals = v8::ObjectTemplate::New (isolate);
            auto data = v8::External::New (isolate, &owner);
            const auto add = [&] (const char* name, v8::FunctionCallback callback)
            {
                globals->Set (toV8 (isolate, name), v8::FunctionTemplate::New (isolate, callback, data));
            };
            add ("log", &Engine::log);
            add ("setTimeout", &Engine::setTimeout);
            add ("clearTimeout", &Engine::clearTimeout);
            add ("declareDataSource", &Engine::log);
            add ("hasClass", &Engine::hasClass);
            add ("addClass", &Engine::addClass);
            add ("removeClass", &Engine::removeClass);
            add ("appendChild", &Engine::appendChild);
            add ("removeChild", &Engine::removeChild);
            add ("switchCase", &Engine::switchCase);
            add ("isModalComponentPresent", &Engine::isModalComponentPresent);
            add ("isMouseOver", &Engine::isMouseOver);
            context.Reset (isolate, v8::Context::New (isolate, nullptr, globals));
        }
        return context.Get (isolate);
    }

    void report (v8::TryCatch& tryCatch, const juce::String& name)
    {
        juce::String message;
        int line = 0;
        if (tryCatch.HasTerminated() || terminated.exchange (false))
        {
            message = "terminated after running longer than " + juce::String (owner.timeLimitMs) + " ms";
            terminated = false;
        }
        else
        {
            message = tryCatch.HasCaught() ? fromV8 (isolate, tryCatch.Exception()) : juce::String ("failed");
            auto m = tryCatch.Message();
            if (! m.IsEmpty())
                line = m->GetLineNumber (isolate->GetCurrentContext()).FromMaybe (0);
        }
        owner.lastError = name + ":" + juce::String (line) + ": " + message;
        juce::Logger::writeToLog ("Skin script: " + owner.lastError);
    }

    static GuiActionManager& ownerOf (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        return *static_cast<GuiActionManager*> (info.Data().As<v8::External>()->Value());
    }

    static void log (const v8::FunctionCallbackInfo<v8::Value>&) {}

    static void setTimeout (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        juce::int64 delay = 0;
        if (! integerArgument (info, 1, delay))
            delay = 0;
        const auto script = info.Length() > 0 ? fromV8 (info.GetIsolate(), info[0]) : juce::String ("undefined");
        juce::String ignored;
        info.GetReturnValue().Set (ownerOf (info).evaluate (script, ignored, (int) delay));
    }

    static void clearTimeout (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        juce::int64 id = 0;
        if (integerArgument (info, 0, id) && id >= 0)
            ownerOf (info).stopTimer ((juce::uint64) id);
    }

    /** A text argument; a missing one reads as "undefined". */
    static juce::String text (const v8::FunctionCallbackInfo<v8::Value>& info, int index)
    {
        return index < info.Length() ? fromV8 (info.GetIsolate(), info[index]) : juce::String ("undefined");
    }

    /** The optional animate argument: true when undefined. */
    static bool animateArgument (const v8::FunctionCallbackInfo<v8::Value>& info, int index)
    {
        return index >= info.Length() || info[index]->IsUndefined() || info[index]->BooleanValue (info.GetIsolate());
    }

    static void switchCase (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).switchCase (text (info, 0), text (info, 1));
    }

    static void hasClass (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        info.GetReturnValue().Set (ownerOf (info).hasClass (text (info, 0), text (info, 1)));
    }

    static void addClass (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).addClass (text (info, 0), text (info, 1), animateArgument (info, 2));
    }

    static void removeClass (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).removeClass (text (info, 0), text (info, 1), animateArgument (info, 2));
    }

    static void appendChild (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).appendChild (text (info, 0), text (info, 1));
    }

    static void removeChild (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        juce::int64 fade = 0;
        if (! integerArgument (info, 1, fade))
            fade = 0;
        ownerOf (info).removeChild (text (info, 0), (int) fade);
    }

    static void isModalComponentPresent (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        info.GetReturnValue().Set (juce::Component::getCurrentlyModalComponent (0) != nullptr);
    }

    static void isMouseOver (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        info.GetReturnValue().Set (ownerOf (info).isMouseOver (text (info, 0)));
    }

    // The watchdog: terminates the outermost script once it has run past the limit.
    void run() override
    {
        while (! threadShouldExit())
        {
            if (! running)
            {
                wake.wait (200);
                continue;
            }
            const auto seen = generation.load();
            const auto elapsed = (int) (juce::Time::getMillisecondCounter() - runStart.load());
            const int left = owner.timeLimitMs - elapsed;
            if (left > 0)
            {
                wake.wait (juce::jmin (left, 200));
                continue;
            }
            if (running && generation.load() == seen)
            {
                terminated = true;
                isolate->TerminateExecution();
                while (running && generation.load() == seen && ! threadShouldExit())
                    wake.wait (10);
            }
        }
    }

    GuiActionManager& owner;
    v8::Isolate::CreateParams params;
    v8::Isolate* isolate = nullptr;
    v8::Global<v8::Context> context;
    int depth = 0;
    std::atomic<bool> running { false };
    std::atomic<juce::uint32> runStart { 0 };
    std::atomic<juce::uint64> generation { 0 };
    std::atomic<bool> terminated { false };
    juce::WaitableEvent wake;
};

//==============================================================================
GuiActionManager::GuiActionManager()
    : engine (std::make_unique<Engine> (*this))
{
}

GuiActionManager::~GuiActionManager()
{
    for (const auto& entry : timers)
        stopTimer (entry.first);
    if (layoutManager != nullptr)
        layoutManager->forgetScriptEngine (this);
    engine.reset();
}

GuiActionManager* GuiActionManager::getInstance()
{
    return holder().get ([] { return new GuiActionManager(); });
}

GuiActionManager* GuiActionManager::getInstanceWithoutCreating()
{
    return holder().getWithoutCreating();
}

void GuiActionManager::deleteInstance()
{
    delete holder().release();
}

bool GuiActionManager::hasContext() const noexcept
{
    return engine->hasContext();
}

bool GuiActionManager::runScript (const juce::String& source, const juce::String& name, juce::String& result)
{
    return engine->run (source, name, result);
}

void GuiActionManager::loadScript (const juce::String& text, const juce::String& sourceName)
{
    juce::String ignored;
    runScript (text, sourceName, ignored);
}

int GuiActionManager::evaluate (const juce::String& script, juce::String& result, int delayMs)
{
    if (delayMs == 0)
        return runScript (script, "contextual_script", result) ? 0 : -1;

    const auto id = nextTimerId++;
    timers[id] = script;
    startTimer ((int) (id & 0xffffffffu), juce::jmax (1, delayMs));
    return (int) id;
}

void GuiActionManager::stopTimer (juce::uint64 id)
{
    juce::MultiTimer::stopTimer ((int) (id & 0xffffffffu));
}

void GuiActionManager::timerCallback (int timerID)
{
    juce::MultiTimer::stopTimer (timerID);
    auto it = timers.find ((juce::uint64) (juce::uint32) timerID);
    if (it == timers.end())
        return;
    const auto script = it->second;
    timers.erase (it);
    if (script.isNotEmpty())
    {
        juce::String ignored;
        evaluate (script, ignored, 0);
    }
}

void GuiActionManager::relayout (bool animate)
{
    if (layoutManager != nullptr)
        layoutManager->relayout (animate);
}

bool GuiActionManager::hasClass (const juce::String& id, const juce::String& className)
{
    return layoutManager != nullptr && layoutManager->componentHasClass (id, className);
}

void GuiActionManager::addClass (const juce::String& id, const juce::String& classes, bool animate)
{
    if (layoutManager != nullptr)
        layoutManager->addComponentClasses (id, classes, animate);
}

void GuiActionManager::removeClass (const juce::String& id, const juce::String& classes, bool animate)
{
    if (layoutManager != nullptr)
        layoutManager->removeComponentClasses (id, classes, animate);
}

void GuiActionManager::appendChild (const juce::String& id, const juce::String& xml)
{
    if (layoutManager != nullptr)
        layoutManager->appendXml (id, xml);
}

void GuiActionManager::removeChild (const juce::String& id, int fadeMs)
{
    if (layoutManager != nullptr)
        layoutManager->removeComponent (id, fadeMs);
}

bool GuiActionManager::isMouseOver (const juce::String& id)
{
    return layoutManager != nullptr && layoutManager->isMouseOverComponent (id);
}

void GuiActionManager::switchCase (const juce::String& switchId, const juce::String& caseId)
{
    if (layoutManager != nullptr)
        layoutManager->switchCase (switchId, caseId);
}

void GuiActionManager::resetContext()
{
    for (const auto& entry : timers)
        stopTimer (entry.first);
    timers.clear();
    engine->reset();
}
}
