#include "maquillage_GuiActionManager.h"

#include "maquillage_LayoutManager.h"

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <control/control_Modifiers.h>
#include <core/core_NumberText.h>
#include <core/core_Singleton.h>
#include <program/program_Services.h>

#include <libplatform/libplatform.h>
#include <v8.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace maquillage
{
namespace
{
core::Singleton<GuiActionManager>& guiActionManagerHolder()
{
    static core::Singleton<GuiActionManager> instance (core::Singleton<GuiActionManager>::AfterDeletion::createAgain);
    return instance;
}

// V8 is initialised once per process, with its default platform. Its
// worker pool would otherwise take one thread per core but one, each with its
// stack and its own malloc arena, for the skin's few small scripts: two
// workers do their background compiling and collecting.
constexpr int v8WorkerThreads = 2;

void initialiseV8()
{
    static std::unique_ptr<v8::Platform> platform;
    static const bool done = []
    {
        platform = v8::platform::NewDefaultPlatform (v8WorkerThreads);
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

/** A finite number argument, or false for a missing or non-numeric one. */
bool numberArgument (const v8::FunctionCallbackInfo<v8::Value>& info, int index, double& out)
{
    if (index >= info.Length())
        return false;
    return info[index]->NumberValue (info.GetIsolate()->GetCurrentContext()).To (&out) && std::isfinite (out);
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
        releaseComponentObjects();
        componentTemplate.Reset();
        context.Reset();
        isolate->Dispose();
        delete params.array_buffer_allocator;
    }

    bool hasContext() const noexcept { return ! context.IsEmpty(); }

    // Component objects of the old context keep their handles until they are
    // collected (a running script may still hold one).
    void reset() { context.Reset(); }

    bool run (const juce::String& source, const juce::String& name, juce::String& result)
    {
        if (depth >= maxScriptNesting)
        {
            owner.lastError = name + ":0: dropped: scripts nested deeper than " + juce::String (maxScriptNesting);
            juce::Logger::writeToLog ("Skin script: " + owner.lastError);
            return false;
        }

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
            add ("alert", &Engine::alert);
            add ("log", &Engine::log);
            add ("setTimeout", &Engine::setTimeout);
            add ("clearTimeout", &Engine::clearTimeout);
            add ("setSettingValue", &Engine::setSettingValue);
            add ("getSettingValue", &Engine::getSettingValue);
            add ("getComponent", &Engine::getComponent);
            add ("declareDataSource", &Engine::log);
            add ("dispatchStringControl", &Engine::dispatchStringControl);
            add ("dispatchNormalControl", &Engine::dispatchNormalControl);
            add ("dispatchIntegerControl", &Engine::dispatchIntegerControl);
            add ("dispatchLogicControl", &Engine::dispatchLogicControl);
            add ("hasClass", &Engine::hasClass);
            add ("addClass", &Engine::addClass);
            add ("removeClass", &Engine::removeClass);
            add ("appendChild", &Engine::appendChild);
            add ("removeChild", &Engine::removeChild);
            add ("switchCase", &Engine::switchCase);
            add ("isModalComponentPresent", &Engine::isModalComponentPresent);
            add ("isMouseOver", &Engine::isMouseOver);
            add ("registerKeyPressHandler", &Engine::registerKeyPressHandler);
            add ("unregisterKeyPressHandler", &Engine::unregisterKeyPressHandler);
            add ("registerCommandHandler", &Engine::registerCommandHandler);
            add ("unregisterCommandHandler", &Engine::unregisterCommandHandler);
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

    static void alert (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Alert", text (info, 0));
    }

    static void setSettingValue (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).setSettingValue (text (info, 0), text (info, 1));
    }

    static void getSettingValue (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        info.GetReturnValue().Set (toV8 (info.GetIsolate(), ownerOf (info).getSettingValue (text (info, 0))));
    }

    static void dispatchStringControl (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).dispatchStringControl (text (info, 0), text (info, 1));
    }

    static void dispatchNormalControl (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        double value = 0;
        if (numberArgument (info, 1, value))
            ownerOf (info).dispatchNormalControl (text (info, 0), value);
    }

    static void dispatchIntegerControl (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        juce::int64 value = 0;
        if (integerArgument (info, 1, value))
            ownerOf (info).dispatchIntegerControl (text (info, 0), (int) value);
    }

    static void dispatchLogicControl (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        const bool value = info.Length() > 1 && info[1]->BooleanValue (info.GetIsolate());
        ownerOf (info).dispatchLogicControl (text (info, 0), value);
    }

    static void registerKeyPressHandler (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).registerKeyPressHandler (text (info, 0), text (info, 1));
        info.GetReturnValue().Set (true);
    }

    static void unregisterKeyPressHandler (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).unregisterKeyPressHandler (text (info, 0), text (info, 1));
        info.GetReturnValue().Set (true);
    }

    static void registerCommandHandler (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).registerCommandHandler (text (info, 0), text (info, 1));
        info.GetReturnValue().Set (true);
    }

    static void unregisterCommandHandler (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        ownerOf (info).unregisterCommandHandler (text (info, 0), text (info, 1));
        info.GetReturnValue().Set (true);
    }

    //==============================================================================
    // The component object: a wrapper that refers to a layout component by
    // identity and gives undefined (and ignores writes) once it is gone.
    struct ComponentHandle
    {
        juce::Component::SafePointer<LayoutComponent> component;
        v8::Global<v8::Object> object;
        Engine* engine = nullptr;
    };

    enum Property
    {
        textProperty,
        visibleProperty,
        animateVisibleProperty,
        isOnDesktopProperty,
        activeProperty,
        valueProperty,
        xProperty,
        animatedXProperty,
        minXProperty,
        maxXProperty,
        yProperty,
        animatedYProperty,
        minYProperty,
        maxYProperty,
        widthProperty,
        animatedWidthProperty,
        minWidthProperty,
        maxWidthProperty,
        heightProperty,
        animatedHeightProperty,
        minHeightProperty,
        maxHeightProperty,
        marginTopProperty,
        marginBottomProperty,
        marginLeftProperty,
        marginRightProperty,
        backgroundColorProperty,
        backgroundImageProperty,
        numProperties
    };

    static constexpr const char* propertyNames[numProperties] = {
        "text", "visible", "animateVisible", "isOnDesktop", "active", "value", "x", "animatedX", "minX", "maxX",
        "y", "animatedY", "minY", "maxY", "width", "animatedWidth", "minWidth", "maxWidth", "height",
        "animatedHeight", "minHeight", "maxHeight", "marginTop", "marginBottom", "marginLeft", "marginRight",
        "backgroundColor", "backgroundImage"
    };

    void releaseComponentObjects()
    {
        for (auto* handle : componentHandles)
        {
            handle->object.Reset();
            delete handle;
        }
        componentHandles.clear();
    }

    static void componentObjectCollected (const v8::WeakCallbackInfo<ComponentHandle>& data)
    {
        auto* handle = data.GetParameter();
        handle->object.Reset();
        handle->engine->componentHandles.erase (handle);
        delete handle;
    }

    static void getComponent (const v8::FunctionCallbackInfo<v8::Value>& info)
    {
        auto& owner = ownerOf (info);
        auto* manager = owner.getLayoutManager();
        auto* component = manager != nullptr ? manager->findComponentById (text (info, 0)) : nullptr;
        if (component == nullptr)
            return;

        auto& self = *owner.engine;
        auto* isolate = info.GetIsolate();
        if (self.componentTemplate.IsEmpty())
        {
            auto t = v8::ObjectTemplate::New (isolate);
            t->SetInternalFieldCount (1);
            for (int p = 0; p < numProperties; ++p)
                t->SetAccessor (toV8 (isolate, propertyNames[p]), &Engine::getProperty, &Engine::setProperty,
                                v8::Integer::New (isolate, p));
            self.componentTemplate.Reset (isolate, t);
        }

        v8::Local<v8::Object> object;
        if (! self.componentTemplate.Get (isolate)->NewInstance (isolate->GetCurrentContext()).ToLocal (&object))
            return;
        auto* handle = new ComponentHandle();
        handle->component = component;
        handle->engine = &self;
        handle->object.Reset (isolate, object);
        handle->object.SetWeak (handle, &Engine::componentObjectCollected, v8::WeakCallbackType::kParameter);
        self.componentHandles.insert (handle);
        object->SetAlignedPointerInInternalField (0, handle);
        info.GetReturnValue().Set (object);
    }

    static LayoutComponent* componentOf (const v8::Local<v8::Object>& holder)
    {
        if (holder->InternalFieldCount() < 1)
            return nullptr;
        auto* handle = static_cast<ComponentHandle*> (holder->GetAlignedPointerFromInternalField (0));
        return handle != nullptr ? handle->component.getComponent() : nullptr;
    }

    static int propertyOf (const v8::Local<v8::Value>& data)
    {
        return data->IsInt32() ? data.As<v8::Int32>()->Value() : -1;
    }

    static void getProperty (v8::Local<v8::String>, const v8::PropertyCallbackInfo<v8::Value>& info)
    {
        auto* c = componentOf (info.Holder());
        if (c == nullptr)
            return;
        auto* isolate = info.GetIsolate();
        auto& style = c->getDescribedStyle();
        const auto& shown = c->getDisplayedStyle();
        auto rv = info.GetReturnValue();
        switch (propertyOf (info.Data()))
        {
            case textProperty: rv.Set (toV8 (isolate, c->getText())); break;
            case visibleProperty:
            case animateVisibleProperty: rv.Set (style.visible.get()); break;
            case isOnDesktopProperty: rv.Set (style.isOnDesktop.get()); break;
            case activeProperty:
            {
                const auto v = c->getControlValue();
                rv.Set (v.getType() == control::ControlValue::logicType ? v.getLogic()
                        : v.isInteger()                                  ? v.getInteger() != 0
                                                                         : false);
                break;
            }
            case valueProperty:
            {
                const auto v = c->getControlValue();
                rv.Set (v.isInteger() ? v.getInteger() : v.getType() == control::ControlValue::logicType ? (v.getLogic() ? 1 : 0) : 0);
                break;
            }
            case xProperty:
            case animatedXProperty: rv.Set (shown.x.get()); break;
            case yProperty:
            case animatedYProperty: rv.Set (shown.y.get()); break;
            case widthProperty:
            case animatedWidthProperty: rv.Set (shown.width.get()); break;
            case heightProperty:
            case animatedHeightProperty: rv.Set (shown.height.get()); break;
            case minXProperty: rv.Set (style.minX.get().value); break;
            case maxXProperty: rv.Set (style.maxX.get().value); break;
            case minYProperty: rv.Set (style.minY.get().value); break;
            case maxYProperty: rv.Set (style.maxY.get().value); break;
            case minWidthProperty: rv.Set (style.minWidth.get().value); break;
            case maxWidthProperty: rv.Set (style.maxWidth.get().value); break;
            case minHeightProperty: rv.Set (style.minHeight.get().value); break;
            case maxHeightProperty: rv.Set (style.maxHeight.get().value); break;
            case marginTopProperty: rv.Set (style.marginTop.get()); break;
            case marginBottomProperty: rv.Set (style.marginBottom.get()); break;
            case marginLeftProperty: rv.Set (style.marginLeft.get()); break;
            case marginRightProperty: rv.Set (style.marginRight.get()); break;
            case backgroundColorProperty: rv.Set (toV8 (isolate, style.backgroundColor.get().toDisplayString (true))); break;
            case backgroundImageProperty: rv.Set (toV8 (isolate, style.backgroundImage.get())); break;
            default: break;
        }
    }

    /** A written length: a text is read as a length, a number keeps the relative flag. */
    static void writeLength (v8::Isolate* isolate, StyleProperty<StyleLength>& length, v8::Local<v8::Value> value,
                             bool undefinedUnsets)
    {
        if (undefinedUnsets && value->IsUndefined())
        {
            length.set = false;
            return;
        }
        auto l = length.get();
        if (value->IsString())
        {
            if (! l.parse (fromV8 (isolate, value)))
                return;
        }
        else
        {
            l.value = value->Int32Value (isolate->GetCurrentContext()).FromMaybe (0);
        }
        length.assign (l);
    }

    static void writeMargin (v8::Isolate* isolate, StyleProperty<int>& margin, v8::Local<v8::Value> value)
    {
        margin.assign (value->IsString() ? fromV8 (isolate, value).getIntValue()
                                         : value->Int32Value (isolate->GetCurrentContext()).FromMaybe (0));
    }

    static void setProperty (v8::Local<v8::String>, v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<void>& info)
    {
        juce::Component::SafePointer<LayoutComponent> c (componentOf (info.Holder()));
        if (c == nullptr)
            return;
        auto* isolate = info.GetIsolate();
        auto& self = *static_cast<ComponentHandle*> (info.Holder()->GetAlignedPointerFromInternalField (0))->engine;
        auto& style = c->getDescribedStyle();
        const auto relayout = [&] (bool animate) { self.owner.relayout (animate); };
        const auto length = [&] (StyleProperty<StyleLength>& l, bool unsets) { writeLength (isolate, l, value, unsets); };

        switch (propertyOf (info.Data()))
        {
            case textProperty: c->setTextOnly (fromV8 (isolate, value)); c->refreshText(); break;
            case visibleProperty: style.visible.assign (value->BooleanValue (isolate)); relayout (false); break;
            case animateVisibleProperty: style.visible.assign (value->BooleanValue (isolate)); relayout (true); break;
            case isOnDesktopProperty:
                c->setOnDesktop (value->Int32Value (isolate->GetCurrentContext()).FromMaybe (0), false);
                break;
            case activeProperty: c->setControlValue (control::ControlValue::logic (value->BooleanValue (isolate))); break;
            case valueProperty:
            {
                double number = 0;
                if (value->NumberValue (isolate->GetCurrentContext()).To (&number) && std::isfinite (number))
                    c->setControlValue (control::ControlValue::integer (
                        (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                                            std::trunc (number))));
                break;
            }
            case xProperty: length (style.x, false); relayout (false); break;
            case animatedXProperty: length (style.x, false); relayout (true); break;
            case minXProperty: length (style.minX, true); relayout (false); break;
            case maxXProperty: length (style.maxX, true); relayout (false); break;
            case yProperty: length (style.y, false); relayout (false); break;
            case animatedYProperty: length (style.y, false); relayout (true); break;
            case minYProperty: length (style.minY, true); relayout (false); break;
            case maxYProperty: length (style.maxY, true); relayout (false); break;
            case widthProperty: length (style.width, false); relayout (false); break;
            case animatedWidthProperty: length (style.width, false); relayout (true); break;
            case minWidthProperty: length (style.minWidth, true); break;
            case maxWidthProperty: length (style.maxWidth, true); break;
            case heightProperty: length (style.height, false); relayout (false); break;
            case animatedHeightProperty: length (style.height, false); relayout (true); break;
            case minHeightProperty: length (style.minHeight, true); break;
            case maxHeightProperty: length (style.maxHeight, true); break;
            case marginTopProperty: writeMargin (isolate, style.marginTop, value); relayout (false); break;
            case marginBottomProperty: writeMargin (isolate, style.marginBottom, value); relayout (false); break;
            case marginLeftProperty: writeMargin (isolate, style.marginLeft, value); relayout (false); break;
            case marginRightProperty: writeMargin (isolate, style.marginRight, value); relayout (false); break;
            case backgroundColorProperty: c->setBackgroundColour (fromV8 (isolate, value)); break;
            case backgroundImageProperty:
                style.backgroundImage.assign (fromV8 (isolate, value));
                c->reapplyStyleToContent();
                break;
            default: break;
        }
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
    v8::Global<v8::ObjectTemplate> componentTemplate;
    std::set<ComponentHandle*> componentHandles;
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
    setControlCenter (program::getControlCenter());
}

GuiActionManager::~GuiActionManager()
{
    setControlCenter (nullptr);
    for (const auto& entry : timers)
        stopTimer (entry.first);
    if (layoutManager != nullptr)
        layoutManager->forgetScriptEngine (this);
    engine.reset();
}

GuiActionManager* GuiActionManager::getInstance()
{
    return guiActionManagerHolder().get ([] { return new GuiActionManager(); });
}

GuiActionManager* GuiActionManager::getInstanceWithoutCreating()
{
    return guiActionManagerHolder().getWithoutCreating();
}

void GuiActionManager::deleteInstance()
{
    delete guiActionManagerHolder().release();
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

void GuiActionManager::insertChildBefore (const juce::String& id, const juce::String& xml)
{
    if (layoutManager != nullptr)
        layoutManager->insertXmlBefore (id, xml);
}

void GuiActionManager::insertChildAfter (const juce::String& id, const juce::String& xml)
{
    if (layoutManager != nullptr)
        layoutManager->insertXmlAfter (id, xml);
}

void GuiActionManager::setBehaviourAttributes (const juce::String& id, const juce::String& xml)
{
    if (layoutManager != nullptr)
        layoutManager->setComponentAttributes (id, xml);
}

void GuiActionManager::removeBehaviourAttributes (const juce::String& id, const juce::String& xml)
{
    if (layoutManager != nullptr)
        layoutManager->removeComponentAttributes (id, xml);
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
    keyHandlers.clear();
    commandHandlers.clear();
    engine->reset();
}

void GuiActionManager::setControlCenter (control::ControlCenter* centre)
{
    if (centre == controlCenter)
        return;
    if (controlCenter != nullptr)
        controlCenter->removeStateChangeListener (this);
    controlCenter = centre;
    if (controlCenter != nullptr)
        controlCenter->addStateChangeListener (this);
}

juce::String GuiActionManager::getSettingValue (const juce::String& key) const
{
    if (layoutManager == nullptr || key.isEmpty())
        return {};
    return layoutManager->getInternalSettings().getValue (key);
}

void GuiActionManager::setSettingValue (const juce::String& key, const juce::String& value)
{
    // The value reaches the settings file when the engine saves its state.
    if (layoutManager != nullptr && key.isNotEmpty())
        layoutManager->getInternalSettings().setValue (key, value);
}

//==============================================================================
juce::String GuiActionManager::toScriptLiteral (const juce::String& text)
{
    juce::String out ("'");
    out.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        switch (c)
        {
            case '\\': out << "\\\\"; break;
            case '\'': out << "\\'"; break;
            case '"': out << "\\\""; break;
            case '\r': out << "\\r"; break;
            case '\n': out << "\\n"; break;
            case 0x2028: out << "\\u2028"; break;
            case 0x2029: out << "\\u2029"; break;
            default:
                if (c < 0x20 || c == 0x7f)
                    out << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
                else
                    out << juce::String::charToString (c);
                break;
        }
    }
    return out << "'";
}

juce::String GuiActionManager::toScriptNumber (double value)
{
    if (! std::isfinite (value))
        return "0";
    return core::formatNumber (value);
}

void GuiActionManager::runEventScript (const juce::String& script)
{
    if (script.isEmpty())
        return;
    juce::String ignored;
    evaluate (script, ignored, 0);
}

bool GuiActionManager::readAddress (const juce::String& text, control::ControlAddress& out) const
{
    // Skins write addresses in their alias form ("fam(Player)[0x1].Cue") as
    // often as in the canonical one; either is taken.
    control::ControlAddress address;
    if (address.parse (text))
    {
        out = address;
        return true;
    }
    if (aliasTranslator != nullptr && aliasTranslator->translate (text.trim(), address))
    {
        out = address;
        return true;
    }
    return false;
}

void GuiActionManager::send (const control::ControlAddress& address, const control::ControlAction& action)
{
    if (auto* centre = program::getControlCenter())
    {
        const control::Modifiers none;
        centre->perform (control::ControlCommand (address, action), none);
    }
}

void GuiActionManager::send (const juce::String& addressText, const control::ControlAction& action)
{
    if (addressText.isEmpty())
        return;
    control::ControlAddress address;
    if (! readAddress (addressText, address))
    {
        // A malformed binding is reported and goes nowhere; the skin goes on.
        juce::Logger::writeToLog ("Skin binding: \"" + addressText + "\" is neither a control address nor a known alias");
        return;
    }
    send (address, action);
}

void GuiActionManager::dispatch (const juce::String& alias, const control::ControlAction& action)
{
    if (aliasTranslator == nullptr)
        return;
    control::ControlAddress address;
    aliasTranslator->translate (alias, address);
    send (address, action);
}

void GuiActionManager::dispatchNormalControl (const juce::String& alias, double value)
{
    dispatch (alias, control::ControlAction (control::ControlAction::SetNormal, control::ControlValue::normal (value)));
}

void GuiActionManager::dispatchLogicControl (const juce::String& alias, bool value)
{
    dispatch (alias, control::ControlAction (control::ControlAction::SetLogic, control::ControlValue::logic (value)));
}

void GuiActionManager::dispatchIntegerControl (const juce::String& alias, int value)
{
    dispatch (alias, control::ControlAction (control::ControlAction::SetInteger, control::ControlValue::integer (value)));
}

void GuiActionManager::dispatchStringControl (const juce::String& alias, const juce::String& value)
{
    dispatch (alias, control::ControlAction (control::ControlAction::SetString, control::ControlValue::string (value)));
}

//==============================================================================
namespace
{
/** Letters compare by their upper-case code, as key presses carry them. */
int keyCodeOf (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    return (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code;
}
}

void GuiActionManager::registerKeyPressHandler (const juce::String& keyDescription, const juce::String& functionName)
{
    const auto key = juce::KeyPress::createFromDescription (keyDescription);
    if (key.getKeyCode() != 0)
        keyHandlers.emplace (keyCodeOf (key), std::make_pair (key, functionName));
}

void GuiActionManager::unregisterKeyPressHandler (const juce::String& keyDescription, const juce::String& functionName)
{
    const auto key = juce::KeyPress::createFromDescription (keyDescription);
    if (key.getKeyCode() == 0)
        return;
    auto range = keyHandlers.equal_range (keyCodeOf (key));
    for (auto it = range.first; it != range.second;)
        it = (it->second.first == key && it->second.second == functionName) ? keyHandlers.erase (it) : std::next (it);
}

void GuiActionManager::registerCommandHandler (const juce::String& alias, const juce::String& functionName)
{
    if (aliasTranslator == nullptr)
        return;
    control::ControlAddress address;
    aliasTranslator->translate (alias, address);
    commandHandlers.emplace (address, functionName);
}

void GuiActionManager::unregisterCommandHandler (const juce::String& alias, const juce::String& functionName)
{
    if (aliasTranslator == nullptr)
        return;
    control::ControlAddress address;
    aliasTranslator->translate (alias, address);
    auto range = commandHandlers.equal_range (address);
    for (auto it = range.first; it != range.second;)
        it = it->second == functionName ? commandHandlers.erase (it) : std::next (it);
}

bool GuiActionManager::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    std::vector<juce::String> calls;
    auto range = keyHandlers.equal_range (keyCodeOf (key));
    for (auto it = range.first; it != range.second; ++it)
        calls.push_back (it->second.second);
    const auto argument = toScriptLiteral (key.getTextDescription());
    for (const auto& name : calls)
        runEventScript (name + "(" + argument + ");");
    return false;
}

//==============================================================================
namespace
{
LayoutComponent* layoutComponentOf (juce::Component* content)
{
    return content != nullptr ? dynamic_cast<LayoutComponent*> (content->getParentComponent()) : nullptr;
}
}

void GuiActionManager::stateChanged (const control::ControlState& state)
{
    if (aliasTranslator == nullptr)
        return;

    if (layoutManager != nullptr)
        if (auto* c = layoutManager->findComponentByControlAddress (state.address.toString()))
        {
            c->setControlValue (state.value);
            if (auto* slider = dynamic_cast<juce::Slider*> (c->getContentComponent()))
                componentValueChanged (slider, true, false);
        }

    if (! state.value.isNormal())
        return;
    std::vector<juce::String> calls;
    auto range = commandHandlers.equal_range (state.address);
    for (auto it = range.first; it != range.second; ++it)
        calls.push_back (it->second);
    if (calls.empty())
        return;
    const auto tail = "(" + toScriptLiteral (aliasTranslator->translate (state.address)) + ", "
                      + toScriptNumber (state.value.getDouble()) + ");";
    for (const auto& name : calls)
        runEventScript (name + tail);
}

void GuiActionManager::componentValueChanged (juce::Component* component, bool runScript, bool sendCommand)
{
    juce::Component::SafePointer<LayoutComponent> c (layoutComponentOf (component));
    auto* behaviour = dynamic_cast<ComponentAdditionalBehaviour*> (component);
    if (c == nullptr || behaviour == nullptr)
        return;

    const auto value = behaviour->getControlValue();
    const auto address = c->getAddress (LayoutComponent::valueChangedAddress);
    const auto script = c->getScript (LayoutComponent::onValueChanged);
    const auto id = component->getName();

    if (sendCommand && address.isNotEmpty() && aliasTranslator != nullptr)
        send (address, control::ControlAction (control::ControlAction::SetNormal, value));

    if (runScript && script.isNotEmpty())
        runEventScript (script + "(" + toScriptNumber (value.getDouble()) + ", " + toScriptLiteral (id) + " )");
}

void GuiActionManager::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (! wasResized)
        return;
    if (auto* c = dynamic_cast<LayoutComponent*> (&component))
        runEventScript (c->getScript (LayoutComponent::onResized));
}

void GuiActionManager::buttonClicked (juce::Button* button)
{
    juce::Component::SafePointer<LayoutComponent> c (layoutComponentOf (button));
    if (c == nullptr)
        return;
    const auto commandId = c->getCommandId();
    const auto address = c->getAddress (LayoutComponent::clickAddress);

    runEventScript (c->getScript (LayoutComponent::onClick));

    if (commandId == "openLayout" && commandManager != nullptr)
        commandManager->invoke (juce::ApplicationCommandTarget::InvocationInfo (8196), true);

    if (address.isNotEmpty())
    {
        control::ControlAddress target;
        readAddress (address, target);
        send (target, control::ControlAction (target.getSpace() == control::ControlAddress::ApplicationSpace
                                                  ? control::ControlAction::Trigger
                                                  : control::ControlAction::ToggleLogic));
    }
}

void GuiActionManager::sliderValueChanged (juce::Slider* slider)
{
    componentValueChanged (slider, true, true);
}

void GuiActionManager::textEditorTextChanged (juce::TextEditor& editor)
{
    if (auto* c = layoutComponentOf (&editor))
    {
        const auto script = c->getScript (LayoutComponent::onValueChanged);
        if (script.isNotEmpty())
            runEventScript (script + "(" + toScriptLiteral (editor.getText()) + ")");
    }
}

void GuiActionManager::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (auto* c = layoutComponentOf (&editor))
    {
        const auto script = c->getScript (LayoutComponent::onSubmit);
        if (script.isNotEmpty())
            runEventScript (script + "(" + toScriptLiteral (editor.getText()) + ")");
    }
}

void GuiActionManager::selectedOptionChanged (StylableImageButtonComponent* button)
{
    juce::Component::SafePointer<LayoutComponent> c (layoutComponentOf (button));
    if (c == nullptr)
        return;
    const int selectedId = button->getSelectedId();
    const auto address = c->getAddress (LayoutComponent::clickAddress);
    const auto changed = c->getScript (LayoutComponent::onValueChanged);
    const auto submit = c->getScript (LayoutComponent::onSubmit);
    const auto id = juce::String (selectedId);
    if (changed.isNotEmpty())
        runEventScript (changed + "(" + id + ")");
    if (submit.isNotEmpty())
        runEventScript (submit + "(" + id + ")");
    send (address, control::ControlAction (control::ControlAction::SetInteger, control::ControlValue::integer (selectedId)));
}

//==============================================================================
namespace
{
const control::ControlAction& setLogic (bool on)
{
    static const control::ControlAction yes (control::ControlAction::SetLogic, control::ControlValue::logic (true));
    static const control::ControlAction no (control::ControlAction::SetLogic, control::ControlValue::logic (false));
    return on ? yes : no;
}
}

void GuiActionManager::leftMouseUp (LayoutComponent* c)
{
    const auto address = c->getAddress (LayoutComponent::leftMouseUpAddress);
    runEventScript (c->getScript (LayoutComponent::onLeftMouseUp));
    send (address, setLogic (false));
}

void GuiActionManager::leftMouseDown (LayoutComponent* c)
{
    const auto address = c->getAddress (LayoutComponent::leftMouseDownAddress);
    runEventScript (c->getScript (LayoutComponent::onLeftMouseDown));
    send (address, setLogic (true));
}

void GuiActionManager::rightMouseUp (LayoutComponent* c)
{
    const auto address = c->getAddress (LayoutComponent::rightMouseUpAddress);
    runEventScript (c->getScript (LayoutComponent::onRightMouseUp));
    send (address, setLogic (false));
}

void GuiActionManager::rightMouseDown (LayoutComponent* c)
{
    const auto address = c->getAddress (LayoutComponent::rightMouseDownAddress);
    runEventScript (c->getScript (LayoutComponent::onRightMouseDown));
    send (address, setLogic (true));
}

void GuiActionManager::mouseEnter (LayoutComponent* c)
{
    const auto address = c->getAddress (LayoutComponent::mouseEnterAddress);
    runEventScript (c->getScript (LayoutComponent::onMouseEnter));
    send (address, setLogic (true));
}

void GuiActionManager::mouseExit (LayoutComponent* c)
{
    // Enter and exit have addresses of their own: both send true.
    const auto address = c->getAddress (LayoutComponent::mouseExitAddress);
    runEventScript (c->getScript (LayoutComponent::onMouseExit));
    send (address, setLogic (true));
}

void GuiActionManager::mouseDoubleClick (LayoutComponent* c)
{
    const auto address = c->getAddress (LayoutComponent::doubleClickAddress);
    runEventScript (c->getScript (LayoutComponent::onDblClick));
    if (address.isEmpty())
        return;
    control::ControlAddress target;
    readAddress (address, target);
    auto* centre = program::getControlCenter();
    const int type = centre != nullptr ? centre->getValueType (target) : -1;
    if (type == control::ControlValue::logicType)
        send (target, setLogic (true));
    else if (type == control::ControlValue::triggerType)
        send (target, control::ControlAction (control::ControlAction::Trigger));
}

void GuiActionManager::mouseDrag (LayoutComponent* c)
{
    const auto position = c->getLastMousePosition();
    const double x = c->getWidth() > 0 ? position.x / (double) c->getWidth() : 0.0;
    const double y = c->getHeight() > 0 ? 1.0 - position.y / (double) c->getHeight() : 0.0;
    const auto addresses = juce::StringArray::fromTokens (c->getAddress (LayoutComponent::dragAddress), ";", {});
    const auto script = c->getScript (LayoutComponent::onMouseDrag);

    if (script.isNotEmpty())
        runEventScript (script + "(" + toScriptNumber (x) + ", " + toScriptNumber (y) + ");");

    for (int i = 0; i < addresses.size(); ++i)
        if (addresses[i].trim().isNotEmpty())
            send (addresses[i].trim(),
                  control::ControlAction (control::ControlAction::SetNormal, control::ControlValue::normal (i == 0 ? x : y)));
}

//==============================================================================
bool GuiActionManager::isInterestedInDrop (LayoutComponent& target, const juce::String& description)
{
    const auto script = target.getScript (LayoutComponent::isInterestedInDrop);
    if (script.isEmpty())
        return false;
    juce::String result;
    return evaluate (script + "(" + toScriptLiteral (description) + ");", result, 0) == 0 && result == "true";
}

bool GuiActionManager::isDragRefused (LayoutComponent& target, const juce::String& description)
{
    const auto script = target.getScript (LayoutComponent::canDrag);
    if (script.isEmpty())
        return false;
    juce::String result;
    return evaluate (script + "(" + toScriptLiteral (description) + ")", result, 0) == 0 && result == "false";
}

void GuiActionManager::dropped (LayoutComponent& target, const juce::String& description)
{
    const auto script = target.getScript (LayoutComponent::onDropped);
    if (script.isNotEmpty())
        runEventScript (script + "(" + toScriptLiteral (description) + ")");
}
}
