#pragma once

// Helpers of the skin engine's tests: skins written into scratch folders and
// sources held in memory.

#include <maquillage/maquillage_LayoutManager.h>
#include <maquillage/maquillage_SkinSource.h>
#include <maquillage/maquillage_XmlReader.h>

#include <TestSupport.h>

#include <map>

namespace maquillage::test
{
/** A skin source over texts held in memory (paths exactly as written). */
class MemorySkinSource : public SkinSource
{
public:
    explicit MemorySkinSource (std::map<juce::String, juce::String> f) : files (std::move (f)) {}

    juce::String getMainDocumentText() override { return loadText ("application.xml"); }
    juce::String loadText (const juce::String& path) override
    {
        auto it = files.find (path);
        return it != files.end() ? it->second : juce::String();
    }
    juce::Image loadImage (const juce::String& path) override
    {
        auto it = images.find (path);
        return it != images.end() ? it->second : juce::Image();
    }

    std::map<juce::String, juce::String> files;
    std::map<juce::String, juce::Image> images;
};

/** A class definition read from the text of one class element. */
inline LayoutComponentDescribedStyle classOf (const juce::String& element)
{
    juce::String error;
    auto xml = detail::parseSkinXml (element, "class.xml", error);
    return LayoutComponentDescribedStyle::fromClassElement (*xml);
}

/** A style read from the attributes of one class element. */
inline LayoutComponentDescribedStyle styleOf (const juce::String& attributes)
{
    return classOf ("<c " + attributes + "/>");
}

/** Writes files (relative path to text) into a folder. */
inline void writeFiles (const juce::File& folder, const std::map<juce::String, juce::String>& files)
{
    for (const auto& [path, text] : files)
    {
        auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }
}

/** An application document with inline classes and a body. */
inline juce::String application (const juce::String& classes, const juce::String& body,
                                 const juce::String& bodyClass = {})
{
    return "<application><head><style>" + classes + "</style></head><body class=\"" + bodyClass + "\">" + body
           + "</body></application>";
}

/** A visible top-level component that a layout manager lays out in. */
struct TestWindow : juce::Component
{
    TestWindow (int w = 300, int h = 200)
    {
        setSize (w, h);
        // A window of no size would get one pixel from the window system.
        if (w > 0 && h > 0)
            addToDesktop (0);
        setVisible (true);
    }
    ~TestWindow() override { removeFromDesktop(); }
};

/** A manager laying out in its own visible window. */
struct ManagerFixture
{
    ManagerFixture (int w = 300, int h = 200) : window (w, h)
    {
        manager.initialise (&window, nullptr, 0, 0, false, true);
    }

    int load (const juce::String& appText, std::map<juce::String, juce::String> more = {})
    {
        more["application.xml"] = appText;
        auto* source = new MemorySkinSource (std::move (more));
        source->images = images;
        return manager.loadApplication (source, true, true, true);
    }

    LayoutComponent* find (const juce::String& id) const { return manager.findComponentById (id); }

    TestWindow window;
    LayoutManager manager;
    /** Images the next loaded skin finds by name. */
    std::map<juce::String, juce::Image> images;
};
}
