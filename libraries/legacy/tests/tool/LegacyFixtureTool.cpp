// Writes files of the earlier program for the program's app checks, from
// the same writer as the library's tests:
//
//   legacy_fixture library <out.drux|out.tlz|out.dru>   (the description on stdin)
//       track<TAB>Attribute=value<TAB>...   ("\n" and "\t" in a value stand for a newline and a tab)
//       playlist<TAB>name<TAB>id<TAB>...
//       group<TAB>name<TAB>id<TAB>...
//   legacy_fixture peak <out.dpk> [tempo=126] [gain=3] [cues=a,b,c,d] [loop=start,end] [columns=n] [extcues=x,y]

#include <legacy/tests/fixtures/legacy_FixtureWriter.h>

#include <cstdio>
#include <iostream>
#include <string>

#include <core/core_BrokenPipes.h>

namespace
{
juce::String unescaped (const juce::String& text)
{
    return text.replace ("\\n", "\n").replace ("\\t", "\t");
}

int fail (const juce::String& what)
{
    std::fprintf (stderr, "legacy_fixture: %s\n", what.toRawUTF8());
    return 2;
}

int writeLibrary (const juce::File& out)
{
    legacy::fixtures::TlzLibrary library;
    legacy::fixtures::PlistLibrary plist;
    std::string line;
    while (std::getline (std::cin, line))
    {
        juce::StringArray fields;
        fields.addTokens (juce::String::fromUTF8 (line.c_str()), "\t", {});
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        const auto kind = fields[0];
        fields.remove (0);
        if (kind == "track")
        {
            legacy::fixtures::Pairs pairs;
            legacy::fixtures::PlistPairs plistPairs;
            for (const auto& field : fields)
            {
                const auto name = field.upToFirstOccurrenceOf ("=", false, false);
                const auto value = unescaped (field.fromFirstOccurrenceOf ("=", false, false));
                pairs.emplace_back (name, value);
                plistPairs.emplace_back (name, legacy::fixtures::PlistValue { "string", value });
            }
            library.tracks.push_back (pairs);
            plist.tracks.push_back (plistPairs);
        }
        else if (kind == "playlist")
        {
            library.playlists.push_back (fields);
            plist.playlists.push_back (fields);
        }
        else if (kind == "group")
        {
            library.groups.push_back (fields);
            plist.groups.push_back (fields);
        }
        else
            return fail ("unknown line \"" + kind + "\"");
    }
    const auto written = out.hasFileExtension (".dru;.xml") ? legacy::fixtures::writePlist (out, plist)
                                                             : legacy::fixtures::writeTlz (out, library);
    return written ? 0 : fail ("cannot write " + out.getFullPathName());
}

int writePeak (const juce::File& out, const juce::StringArray& options)
{
    legacy::fixtures::PeakFile peak;
    int columns = 64;
    for (const auto& option : options)
    {
        const auto key = option.upToFirstOccurrenceOf ("=", false, false);
        const auto value = option.fromFirstOccurrenceOf ("=", false, false);
        juce::StringArray numbers;
        numbers.addTokens (value, ",", {});
        if (key == "tempo")
            peak.tempo = value.getFloatValue();
        else if (key == "gain")
            peak.gainField = value.getIntValue() + 1;
        else if (key == "cues")
            for (int i = 0; i < 4 && i < numbers.size(); ++i)
                peak.cues[i] = numbers[i].getDoubleValue();
        else if (key == "loop" && numbers.size() == 2)
        {
            peak.loopStart = numbers[0].getDoubleValue();
            peak.loopEnd = numbers[1].getDoubleValue();
        }
        else if (key == "columns")
            columns = value.getIntValue();
        else if (key == "extcues")
        {
            std::vector<double> extra;
            for (const auto& n : numbers)
                extra.push_back (n.getDoubleValue());
            peak.extensionCues = extra;
        }
        else
            return fail ("unknown option \"" + option + "\"");
    }
    peak.columnCount = columns;
    peak.duration = (uint32_t) juce::jmax (1, columns / 10);
    for (int i = 0; i < columns; ++i)
    {
        peak.firstChannel.push_back ((uint8_t) (i * 7));
        peak.secondChannel.push_back ((uint8_t) (255 - i * 7));
    }
    return legacy::fixtures::writePeakFile (out, peak) ? 0 : fail ("cannot write " + out.getFullPathName());
}
} // namespace

int main (int argc, char** argv)
{
    core::catchBrokenPipes();

    if (argc < 3)
        return fail ("usage: legacy_fixture library|peak <file> [options]");
    const auto kind = juce::String (argv[1]);
    const auto path = juce::String::fromUTF8 (argv[2]);
    if (! juce::File::isAbsolutePath (path))
        return fail ("the file must be given by its absolute path");
    juce::StringArray options;
    for (int i = 3; i < argc; ++i)
        options.add (juce::String::fromUTF8 (argv[i]));
    if (kind == "library")
        return writeLibrary (juce::File (path));
    if (kind == "peak")
        return writePeak (juce::File (path), options);
    return fail ("unknown kind \"" + kind + "\"");
}
