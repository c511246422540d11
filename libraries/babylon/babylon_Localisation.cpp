#include <babylon/babylon_Localisation.h>
#include <babylon/babylon_LanguageSelector.h>
#include <skarn_text/skarn_Strings.h>
#include <core/core_Singleton.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <atomic>
#include <langinfo.h>
#include <locale.h>

namespace babylon
{
namespace
{
core::Singleton<Localisation>& theLocalisation()
{
    static core::Singleton<Localisation> holder (core::Singleton<Localisation>::AfterDeletion::createAgain);
    return holder;
}

std::atomic<bool>& closedForGood() noexcept
{
    static std::atomic<bool> closed { false };
    return closed;
}

struct LanguageChangedNotification : LocalisationNotification
{
    void call (Localisation* subject, LocalisationListener* listener) const override
    {
        listener->languageChanged (*subject);
    }
};

juce::String textOfResource (const Localisation::LanguageResource& resource)
{
    if (resource.getBytes() == nullptr || resource.getSize() <= 0)
        return {};

    return skarn::stringFromUtf8 (resource.getBytes(), (size_t) resource.getSize());
}
} // namespace

//==============================================================================
LocalisationListener::LocalisationListener()
{
    if (auto* localisation = Localisation::getInstance())
    {
        registeredWith = localisation;
        localisation->addListener (this);
    }
}

LocalisationListener::~LocalisationListener()
{
    // The singleton may already be gone (framework shut-down): only an
    // instance that still exists is told.
    if (registeredWith != nullptr && registeredWith == Localisation::getInstanceWithoutCreating())
        registeredWith->removeListener (this);
}

//==============================================================================
Localisation* Localisation::getInstance()
{
    if (closedForGood().load())
        return theLocalisation().getWithoutCreating();
    return theLocalisation().get ([] { return new Localisation(); });
}

Localisation* Localisation::getInstanceWithoutCreating() noexcept
{
    return theLocalisation().getWithoutCreating();
}

void Localisation::deleteInstance()
{
    theLocalisation().deleteInstance();
}

void Localisation::deleteInstanceForGood()
{
    closedForGood().store (true);
    theLocalisation().deleteInstance();
}

void Localisation::reopen() noexcept
{
    closedForGood().store (false);
}

Localisation::Localisation()
{
    registerLanguage (0, nullptr, 0);
}

Localisation::~Localisation()
{
    // Deleted at shut-down by the framework as well as by deleteInstance().
    theLocalisation().forget (this);

    // Listeners that outlive the instance must not reach back into it.
    for (int i = 0; i < getNumListeners(); ++i)
        getListener (i)->registeredWith = nullptr;
}

void Localisation::registerLanguage (const int32_t& id, const char* bytes, int32_t size)
{
    languages.add (id, new LanguageResource (bytes, size));
}

void Localisation::setLanguage (const int32_t& id)
{
    if (id == currentLanguage)
        return;

    auto resource = languages.find (id);

    juce::LocalisedStrings* translations = nullptr;
    if (resource != nullptr)
    {
        auto text = textOfResource (*resource);
        if (text.isNotEmpty())
            translations = new juce::LocalisedStrings (text, false);
    }

    currentLanguage = id;
    juce::LocalisedStrings::setCurrentMappings (translations);

    notify (this, LanguageChangedNotification());
}

std::unique_ptr<LanguageSelector> Localisation::createLanguageSelector()
{
    return std::make_unique<LanguageSelector> (*this);
}

//==============================================================================
juce::String getLanguageName (const int32_t& id)
{
    static const juce::StringArray names = juce::StringArray::fromLines (juce::String::fromUTF8 (
        "English\n"
        "Fran\xc3\xa7" "ais\n"
        "Deutsch\n"
        "Espa\xc3\xb1" "ol\n"
        "Italiano\n"
        "Nederlands\n"
        "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9\n"
        "Portugu\xc3\xaas\n"
        "Svenska\n"
        "Dansk\n"
        "T\xc3\xbcrk\xc3\xa7" "e\n"
        "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac \n"
        "Magyar\n"
        "\xc4\x8d" "e\xc5\xa1tina\n"
        "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87\n"
        "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87\n"
        "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4\n"
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"));

    if (id < 0 || id >= names.size())
        return {};

    return names[id];
}

int32_t languageFromLanguageIdentifier (int32_t identifier)
{
    const auto primary = identifier & 0x3ff;
    const auto sub = (identifier >> 10) & 0x3f;

    switch (primary)
    {
        case 0x04: return sub == 0x01 ? 15 : 14;
        case 0x05: return 13;
        case 0x06: return 9;
        case 0x07: return 2;
        case 0x08: return 11;
        case 0x09: return 0;
        case 0x0A: return 3;
        case 0x0C: return 1;
        case 0x0E: return 12;
        case 0x10: return 4;
        case 0x11: return 17;
        case 0x12: return 16;
        case 0x13: return 5;
        case 0x16: return 7;
        case 0x19: return 6;
        case 0x1D: return 8;
        case 0x1F: return 10;
        default:   return -1;
    }
}

int32_t languageFromLocaleName (const juce::String& localeName)
{
    // language[_territory][.codeset][@modifier]
    auto name = localeName.upToFirstOccurrenceOf (".", false, false)
                          .upToFirstOccurrenceOf ("@", false, false)
                          .trim();

    auto language = name.upToFirstOccurrenceOf ("_", false, false).toLowerCase();
    auto territory = name.fromFirstOccurrenceOf ("_", false, false).toUpperCase();

    struct Entry { const char* code; int32_t primary; };
    static const Entry table[] = {
        { "zh", 0x04 }, { "cs", 0x05 }, { "da", 0x06 }, { "de", 0x07 }, { "el", 0x08 },
        { "en", 0x09 }, { "es", 0x0A }, { "fr", 0x0C }, { "hu", 0x0E }, { "it", 0x10 },
        { "ja", 0x11 }, { "ko", 0x12 }, { "nl", 0x13 }, { "pt", 0x16 }, { "ru", 0x19 },
        { "sv", 0x1D }, { "tr", 0x1F },
    };

    for (const auto& e : table)
    {
        if (language == e.code)
        {
            // Chinese in Taiwan is sub-language 1 (traditional characters).
            const int32_t sub = (e.primary == 0x04 && territory == "TW") ? 0x01 : 0x02;
            return languageFromLanguageIdentifier (e.primary | (sub << 10));
        }
    }

    return -1;
}

int32_t getInstallerLanguage (const juce::String&, const juce::String&, const juce::String&)
{
    // No installer on this platform records a language: the recorded value
    // is absent, which reads as the number 0 and maps to no language.
    return languageFromLanguageIdentifier (0);
}

int32_t getUserInterfaceLanguage()
{
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        if (const char* value = std::getenv (variable))
            if (*value != 0)
                return languageFromLocaleName (juce::String::fromUTF8 (value));
    }

    return -1;
}

namespace
{
/** The user's locale for dates and times, falling back to the C locale. */
locale_t userTimeLocale()
{
    static locale_t locale = []
    {
        auto l = newlocale (LC_TIME_MASK, "", (locale_t) 0);
        if (l == (locale_t) 0)
            l = newlocale (LC_TIME_MASK, "C", (locale_t) 0);
        return l;
    }();
    return locale;
}

juce::String formatWith (juce::Time time, const std::string& format)
{
    const auto seconds = (std::time_t) (time.toMilliseconds() / 1000);
    std::tm parts {};
    localtime_r (&seconds, &parts);

    char buffer[256] = {};
    const auto length = strftime_l (buffer, sizeof (buffer), format.c_str(), &parts, userTimeLocale());
    return juce::String::fromUTF8 (buffer, (int) length);
}

/** The locale's time format with its seconds field taken out. */
std::string timeFormatWithoutSeconds (std::string format)
{
    auto replaceAll = [&format] (const std::string& from, const std::string& to)
    {
        for (size_t pos = 0; (pos = format.find (from, pos)) != std::string::npos; pos += to.size())
            format.replace (pos, from.size(), to);
    };

    replaceAll ("%T", "%H:%M:%S");
    replaceAll ("%r", "%I:%M:%S %p");

    for (size_t pos; (pos = format.find ("%S")) != std::string::npos;)
    {
        auto start = pos;
        // Take the separator in front of the seconds with them ("%M:%S", "%M.%S").
        if (start > 0 && format[start - 1] != '%' && ! std::isalnum ((unsigned char) format[start - 1])
            && ! (start > 1 && format[start - 2] == '%'))
            --start;
        format.erase (start, pos + 2 - start);
    }

    return format;
}
} // namespace

juce::String formatDate (juce::Time time)
{
    return formatWith (time, "%x");
}

juce::String getUserTimeFormat()
{
    return juce::String::fromUTF8 (nl_langinfo_l (T_FMT, userTimeLocale()));
}

bool isTwentyFourHourFormat (const juce::String& timeFormat)
{
    for (const char* field : { "%H", "%k", "%R", "%T" })
        if (timeFormat.contains (field))
            return true;
    return false;
}

juce::String formatTime (juce::Time time, bool withoutSeconds)
{
    std::string format = nl_langinfo_l (T_FMT, userTimeLocale());
    if (format.empty())
        format = "%H:%M:%S";

    if (withoutSeconds)
        format = timeFormatWithoutSeconds (format);

    return formatWith (time, format);
}
} // namespace babylon
