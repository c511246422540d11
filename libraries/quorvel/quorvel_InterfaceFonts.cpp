#include <quorvel/quorvel_InterfaceFonts.h>

#include <skarn/skarn_GraphicsHelpers.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace quorvel
{
const std::vector<InterfaceFont>& getInterfaceFonts()
{
    static const std::vector<InterfaceFont> fonts { { "Verdana", 0 }, { "MS PGothic", 1 }, { "SimHei", 2 }, { "Arial", 3 } };
    return fonts;
}

juce::String chooseInterfaceFace (const juce::StringArray& installed, const juce::String& arialStandIn)
{
    auto byPriority = getInterfaceFonts();
    std::stable_sort (byPriority.begin(), byPriority.end(),
                      [] (const InterfaceFont& a, const InterfaceFont& b) { return a.priority < b.priority; });
    for (const auto& font : byPriority)
    {
        if (installed.contains (font.family))
            return font.family;
        if (juce::String (font.family) == "Arial" && arialStandIn.isNotEmpty() && installed.contains (arialStandIn))
            return arialStandIn;
    }
    for (const char* fallBack : { "Liberation Sans", "DejaVu Sans" })
        if (installed.contains (fallBack))
            return fallBack;
    return {};
}

juce::String applyInterfaceFonts()
{
    const auto face = chooseInterfaceFace (juce::Font::findAllTypefaceNames(), skarn::getArialTypefaceName());
    if (face.isEmpty())
        juce::Logger::writeToLog ("None of the interface fonts is installed: the framework's own face is used");
    else
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (face);
    return face;
}
} // namespace quorvel
