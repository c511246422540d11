#include <druvo/preferences/druvo_ExtControlPageWidgets.h>

#include <druvo/widgets/druvo_BuiltInMedia.h>

#include <array>
#include <cmath>

namespace druvo
{
namespace
{
// phono, line, mic, mic alternative, hi-z: loaded once, kept until the
// framework shuts down (its images must be gone before its leak count).
struct Badges : private juce::DeletedAtShutdown
{
    std::array<juce::Image, 5> images;
    int loads = 0;

    static Badges*& instance() noexcept
    {
        static Badges* made = nullptr;
        return made;
    }
    ~Badges() override { instance() = nullptr; }
};

Badges& badges()
{
    auto*& made = Badges::instance();
    if (made == nullptr)
        made = new Badges();
    return *made;
}

enum Badge { phono, line, mic, micAlternative, hiZ };

const juce::Image& badge (Badge which)
{
    return badges().images[(size_t) which];
}
} // namespace

int stateForInputStatus (int status, bool alternativeFlag) noexcept
{
    switch (status)
    {
        case 0: return 0;
        case 1: return 1;
        case 2: return alternativeFlag ? 3 : 2;
        case 3: return 4;
        default: return 5;
    }
}

//==============================================================================
U46StateComponent::U46StateComponent()
{
    setName ("U46StateComponent");
    static const char* const files[] = { "u46_phono.png", "u46_line.png", "u46_mic.png", "u46_mic_alt.png", "u46_hiz.png" };
    auto& b = badges();
    bool loaded = false;
    for (size_t i = 0; i < b.images.size(); ++i)
        if (b.images[i].isNull())
        {
            b.images[i] = BuiltInMedia::getImage (files[i]);
            loaded = true;
        }
    if (loaded)
        ++b.loads;
    badgeWidth = badge (phono).getWidth();
    badgeHeight = badge (phono).getHeight();
    setSize (3 * badgeWidth, badgeHeight);
}

U46StateComponent::~U46StateComponent() = default;

int U46StateComponent::getImageLoads() noexcept { return badges().loads; }

void U46StateComponent::setState (bool first, int newState)
{
    firstPair = first;
    state = newState;
    repaint();
}

juce::RectangleList<int> U46StateComponent::dimmedArea (int forState, int w, int h)
{
    juce::RectangleList<int> area;
    switch (forState)
    {
        case 0: area.add ({ 0, 0, 2 * w, h }); break;
        case 1:
            area.add ({ 0, 0, w, h });
            area.add ({ 2 * w, 0, w, h });
            break;
        case 2:
        case 3:
        case 4: area.add ({ w, 0, 2 * w, h }); break;
        case 5: area.add ({ 0, 0, 3 * w, h }); break;
        default: break;
    }
    return area;
}

void U46StateComponent::paint (juce::Graphics& g)
{
    const int w = badgeWidth, h = badgeHeight;
    const auto& first = firstPair ? badge (state == 3 ? micAlternative : mic) : badge (hiZ);
    g.setOpacity (1.0f);
    g.drawImageAt (first, 0, 0);
    g.drawImageAt (badge (line), w, 0);
    g.drawImageAt (badge (phono), 2 * w, 0);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRectList (dimmedArea (state, w, h));
}

//==============================================================================
TCQualityComponent::TCQualityComponent() : Refreshable ("TCQualityComponent", true) {}

TCQualityComponent::~TCQualityComponent() = default;

void TCQualityComponent::setValue (double quality) noexcept
{
    if (! std::isfinite (quality))
        return;
    const int p = (int) std::nearbyint (juce::jlimit (-1.0e6, 1.0e6, quality) * 100.0); // halfway to the even neighbour
    if (percentage.exchange (p) == p)
        return;
    warning.store (p < 90);
    bad.store (p < 70);
    updates.fetch_add (1);
    markDue();
}

void TCQualityComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const bool isBadNow = bad.load();
    juce::Path triangle;
    triangle.addTriangle ((float) (2 * w / 3), (float) (h - 1), (float) w, (float) (h - 1), (float) (5 * w / 6), -1.0f);
    g.setColour (warning.load() ? juce::Colour (0xFFFF0000).withAlpha (0.5f) : juce::Colour (0xFFD3D3D3).withAlpha (0.5f));
    g.fillPath (triangle.createPathWithRoundedCorners (5.0f));

    g.setColour (isBadNow ? juce::Colour (0xFFFF0000) : juce::Colours::white.withAlpha (0.5f));
    g.setFont (juce::Font (0.9f * (float) h, juce::Font::bold));
    g.drawText ("!", juce::Rectangle<int> (2 * w / 3, 2, w / 3, h - 2), juce::Justification::centred, false);

    g.setColour (isBadNow ? juce::Colour (0xFFFF0000) : juce::Colours::black);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (juce::String (percentage.load()) + "%", juce::Rectangle<int> (1, 1, 2 * w / 3, h - 2),
                juce::Justification::centredRight, false);
}

//==============================================================================
RPMComponent::RPMComponent() : DruvoButton ({}, 2)
{
    setName ("RPMComponent");
    setImage (faceNormal, BuiltInMedia::getImage ("rpm_33.png"));
    setImage (faceNormal + 1, BuiltInMedia::getImage ("rpm_45.png"));
    // The framework toggles the state on a click, which the button then shows.
    setClickingTogglesState (true);
}

RPMComponent::~RPMComponent() = default;

//==============================================================================
std::unique_ptr<juce::StringArray> makeControlMediaNames()
{
    auto names = std::make_unique<juce::StringArray>();
    names->add (TRANS ("QV Vinyl"));
    names->add (TRANS ("QV CD"));
    names->add (TRANS ("7\" QV Vinyl"));
    names->add (TRANS ("Sinus 3kHz"));
    return names;
}

bool isVinylMedium (int medium) noexcept
{
    return medium == 0 || medium == 2;
}
} // namespace druvo
