#pragma once

// The debug trace of the program's start-up and shut-down: every step sends
// one record "<phase> <number>: <what>" from "qv_program" at the step level,
// below the informational one, so that a sink can follow the sequence.

#include <trace/trace_Traces.h>

namespace quorvel
{
/** The phases, in the order a normal run passes them. */
inline constexpr const char* constructionPhase = "construction";
inline constexpr const char* settingsPhase = "settings";
inline constexpr const char* preInterfacePhase = "pre-interface";
inline constexpr const char* providersPhase = "providers";
inline constexpr const char* interfacePhase = "interface";
inline constexpr const char* controlPhase = "control";
inline constexpr const char* firstRunPhase = "first-run";
/** The quit procedure's steps 3 to 11, once the quit goes ahead. */
inline constexpr const char* quitPhase = "quit";
inline constexpr const char* shutdownPhase = "shutdown";
inline constexpr const char* modulesPhase = "modules";
inline constexpr const char* modulesEndPhase = "modules-end";

/** Sends the record of one step (trace::step). */
inline void traceStep (const char* phase, int number, const char* what) { trace::step (phase, number, what); }

/** Writes every trace record  to a text file,
    one "location level message" line each (for TANDRO_TRACE_FILE). */
class FileTrace final : public trace::Trace
{
public:
    explicit FileTrace (const juce::File& file);
    void trace (const trace::TraceRecord& record) override;

private:
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::CriticalSection lock;
};
} // namespace quorvel
