#pragma once

// The process-wide registry of interface languages. Each language is backed by
// a translation text compiled into the program; switching the language
// replaces the framework's current translations and tells every
// LocalisationListener. English, the language of the program's own texts, is
// always registered first and has no translations.

#include <babylon/babylon_LocalisationListener.h>
#include <core/core_Dictionary.h>
#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>

namespace babylon
{
class LanguageSelector;

/** Delivers one notification to a localisation listener. */
struct LocalisationNotification
{
    virtual ~LocalisationNotification() = default;
    virtual void call (Localisation* subject, LocalisationListener* listener) const = 0;
};

class Localisation : public juce::DeletedAtShutdown,
                     public core::Notifier<Localisation, LocalisationListener, LocalisationNotification>
{
public:
    /** The bytes of one translation text; they belong to the program's
        embedded data and are neither copied nor freed. */
    class LanguageResource : public core::RefCounted
    {
    public:
        LanguageResource (const char* data, int32_t numBytes) noexcept : bytes (data), size (numBytes) {}
        const char* getBytes() const noexcept { return bytes; }
        int32_t getSize() const noexcept { return size; }

    private:
        const char* bytes;
        int32_t size;
    };

    /** The singleton, created on first use. A call made while the instance
        is still being constructed (from inside its own construction) gets null. */
    static Localisation* getInstance();

    /** The singleton if it exists, without creating it. */
    static Localisation* getInstanceWithoutCreating() noexcept;

    /** Deletes the singleton (the accessor is cleared first). */
    static void deleteInstance();

    /** Deletes the singleton at the program's shut-down: from then on the
        accessor gives null instead of making one that nobody would delete
        (callers without a localisation show English). */
    static void deleteInstanceForGood();
    /** Lets the accessor make a localisation again (a later program in the
        same process). */
    static void reopen() noexcept;

    ~Localisation() override;

    /** Adds the translation text under the id. Registering an id again adds a
        second entry; the later one is found by id. */
    void registerLanguage (const int32_t& id, const char* bytes, int32_t size);

    /** Switches to the language: builds its translations, makes them the
        framework's current ones and tells every listener. The current id
        changes nothing; an id without a text switches the translations off. */
    void setLanguage (const int32_t& id);

    int32_t getLanguage() const noexcept { return currentLanguage; }

    int32_t getNumLanguages() const noexcept { return languages.size(); }

    /** The id of the language registered at the position, or -1. */
    int32_t getLanguageAt (int32_t index) const { return languages.getKeyAt (index); }

    /** A new selector bound to this instance, owned by the caller. */
    std::unique_ptr<LanguageSelector> createLanguageSelector();

private:
    Localisation();

    core::Dictionary<LanguageResource, int32_t> languages { 32, -1 };
    int32_t currentLanguage = -1;

    JUCE_DECLARE_NON_COPYABLE (Localisation)
};

/** The native name of a language id, or an empty string outside 0 to 17. */
juce::String getLanguageName (const int32_t& id);

/** The language an installer recorded for this product, or -1. On this
    platform no installer records one, so the answer is always -1. */
int32_t getInstallerLanguage (const juce::String& makerName, const juce::String& productName,
                              const juce::String& version);

/** The language of the user's environment (LC_ALL, then LC_MESSAGES, then
    LANG), or -1 when it is not one of the known languages. */
int32_t getUserInterfaceLanguage();

/** Maps a Windows-style language identifier (primary language in the low 10
    bits, sub-language in the next 6) to a language id, or -1. */
int32_t languageFromLanguageIdentifier (int32_t identifier);

/** Maps a POSIX locale name such as "fr_FR.UTF-8" or "zh_TW" to a language
    id, or -1 ("C", "POSIX", empty and unknown languages). */
int32_t languageFromLocaleName (const juce::String& localeName);

/** The date in the user's short date format. */
juce::String formatDate (juce::Time time);

/** The user's locale time format (the C library's T_FMT, "%H:%M:%S" in the C locale). */
juce::String getUserTimeFormat();

/** True when a strftime time format counts the hours 0 to 23 (%H, %k, %R or %T). */
bool isTwentyFourHourFormat (const juce::String& timeFormat);

/** The time of day in the user's format, without the seconds when asked. */
juce::String formatTime (juce::Time time, bool withoutSeconds);
} // namespace babylon
