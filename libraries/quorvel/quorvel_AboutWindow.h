#pragma once

// The program's About window: the credits, acknowledgements and rights
// notice scrolling over the picture, the version, the web-site and forum
// links, the update check and, with a registered video plug-in, its version
// and its own update check.

#include <druvo/widgets/druvo_AboutBox.h>
#include <program/program_Version.h>

namespace quorvel
{
class AboutComponent : public juce::Component
{
public:
    /** Reads the video plug-in's entry from the user's plug-in registry. */
    AboutComponent();
    /** The same with a registry file of its own (tests). */
    explicit AboutComponent (const juce::File& pluginRegistryFile);
    ~AboutComponent() override;

    druvo::AboutComponent& getContent() noexcept { return *content; }
    void resized() override;

    /** The body text: credits, acknowledgements and rights notice, two line
        breaks apart, each read from UTF-8 with or without a byte-order mark,
        "%AppName%" replaced by the title. */
    static juce::String makeBodyText (const juce::String& title);
    /** The version number and the channel's own name (empty for Release). */
    static juce::String makeVersionLabelText (const program::Version& version);

    /** Where the version line and the update answer stand: the band above
        the program's name drawn in the edition's About picture (from 62 down). */
    static juce::Rectangle<int> textArea() { return { 10, 4, 380, 54 }; }
    static constexpr const char* websiteAddress = "https://www.quorvel.example";
    static constexpr const char* forumAddress = "https://forum.quorvel.example";

private:
    void build (const juce::File& pluginRegistryFile);

    std::unique_ptr<druvo::AboutComponent> content;
};

class QuorvelAboutWindow : public druvo::AboutWindow
{
public:
    /** A null picture: the window paints its own background. */
    explicit QuorvelAboutWindow (const juce::Image& picture);
    QuorvelAboutWindow (const juce::Image& picture, const juce::File& pluginRegistryFile);
};

/** The registered version text of the plug-in file, or "No Plugin Found". */
juce::String pluginVersionText (const juce::File& pluginFile);
juce::String pluginVersionText (const juce::File& pluginFile, const juce::File& registryFile);
}
