#include <gtest/gtest.h>
#include <libplatform/libplatform.h>
#include <v8.h>

TEST (V8, RunsAScriptInAnIsolate)
{
    static std::unique_ptr<v8::Platform> platform = v8::platform::NewDefaultPlatform();
    static bool initialised = [] {
        v8::V8::InitializePlatform (platform.get());
        return v8::V8::Initialize();
    }();
    ASSERT_TRUE (initialised);

    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = v8::ArrayBuffer::Allocator::NewDefaultAllocator();
    v8::Isolate* isolate = v8::Isolate::New (params);
    {
        v8::Isolate::Scope isolateScope (isolate);
        v8::HandleScope handles (isolate);
        auto context = v8::Context::New (isolate);
        v8::Context::Scope contextScope (context);
        auto source = v8::String::NewFromUtf8Literal (isolate, "var deck = { bpm: 120 }; deck.bpm * 1.0625");
        auto script = v8::Script::Compile (context, source).ToLocalChecked();
        auto result = script->Run (context).ToLocalChecked();
        EXPECT_DOUBLE_EQ (result->NumberValue (context).FromJust(), 127.5);

        v8::TryCatch tryCatch (isolate);
        auto bad = v8::Script::Compile (context, v8::String::NewFromUtf8Literal (isolate, "throw new Error('boom')")).ToLocalChecked();
        EXPECT_TRUE (bad->Run (context).IsEmpty());
        ASSERT_TRUE (tryCatch.HasCaught());
        v8::String::Utf8Value message (isolate, tryCatch.Exception());
        EXPECT_STREQ (*message, "Error: boom");
    }
    isolate->Dispose();
    delete params.array_buffer_allocator;
}
