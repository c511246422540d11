#include <druvo/session_view/druvo_LayoutBuilder.h>

#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <core/core_MessageThread.h>
#include <core/core_Singleton.h>

namespace druvo
{
namespace
{
core::Singleton<LayoutBuilder>& builderHolder()
{
    static core::Singleton<LayoutBuilder> holder (core::Singleton<LayoutBuilder>::AfterDeletion::refuse);
    return holder;
}

constexpr int flatKind = lube::BoxBuilder::flat, stackKind = lube::BoxBuilder::stack, dualKind = lube::BoxBuilder::dual,
              butterflyKind = lube::BoxBuilder::butterfly, positioningKind = lube::BoxBuilder::positioning,
              constrainingKind = lube::BoxBuilder::constraining, arrayKind = lube::BoxBuilder::array;

// The plain panel pictures of the code layouts, made once per size and kept
// in the framework's image cache: a dark face with a lighter upper edge.
juce::Image layoutPanelImage (int width, int height)
{
    const auto key = (juce::int64) 0x4c61796f7574LL * 65536 + width * 1024 + height;
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;
    image = juce::Image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2c2c), 0.0f, 0.0f, juce::Colour (0xff161616), 0.0f,
                                                 (float) height, false));
        g.fillAll();
        g.setColour (juce::Colour (0xff3c3c3c));
        g.drawHorizontalLine (0, 0.0f, (float) width);
    }
    juce::ImageCache::addImageToCache (image, key);
    return image;
}

// The zoom slider's pictures: a thumb and the two ends of a groove.
juce::Image zoomSliderImage (int slot)
{
    const int height = slot == 3 ? 30 : 9;
    juce::Image image (juce::Image::ARGB, 17, height, true);
    juce::Graphics g (image);
    if (slot == 3)
    {
        g.setColour (juce::Colour (0xff9a9a9a));
        g.fillRoundedRectangle (1.0f, 1.0f, 15.0f, 28.0f, 3.0f);
        g.setColour (juce::Colour (240, 135, 48));
        g.fillRect (2, 14, 13, 2);
    }
    else
    {
        g.setColour (juce::Colour (0xff0a0a0a));
        g.fillRect (7, 0, 3, height);
    }
    return image;
}

void addPanelImage (BoxBuilder& b, int width, int height, int cutRow, int cutColumn, bool opaque)
{
    b.addImage (layoutPanelImage (width, height), cutRow, cutColumn, opaque);
}

/** The root the builder's last pop hands over. */
ComponentBox* rootOf (BoxBuilder& b)
{
    ComponentBox* root = nullptr;
    while (auto* box = b.pop())
        root = box;
    return root;
}

/** A stack box of a constraining box with the limits, the stack made for the content. */
void pushConstrainedStack (BoxBuilder& b, int minW, int minH, int maxW, int maxH)
{
    b.pushRoot (constrainingKind, 0.0f, {});
    b.getCurrentConstrainingBox()->setLimits (minW, minH, maxW, maxH, false, false);
    b.push (stackKind, 0.0f, {});
}

/** Slots named "prefix" + first ... "prefix" + last. */
void addNumberedSlots (BoxBuilder& b, const char* prefix, int first, int last)
{
    for (int i = first; i <= last; ++i)
        b.addSlot (prefix + juce::String (i));
}

void addHiddenNumberedSlots (BoxBuilder& b, const char* prefix, int first, int last)
{
    for (int i = first; i <= last; ++i)
        b.addHiddenSlot (prefix + juce::String (i));
}

/** A rocked flat box at the rectangle with the slots. */
void addRockedColumn (BoxBuilder& b, const char* rectangle, const char* prefix, int first, int last)
{
    b.pushAt (rectangle, flatKind, 0.0f, {});
    b.setTopRocking();
    addNumberedSlots (b, prefix, first, last);
    b.pop();
}

/** A rocked flat box of named slots, pushed into the current box. */
void addNamedRockedColumn (BoxBuilder& b, const char* name, std::initializer_list<const char*> slots)
{
    b.push (flatKind, 0.0f, name);
    b.setTopRocking();
    for (auto* slot : slots)
        b.addSlot (slot);
    b.pop();
}

/** The rocked dual box with the two 41 by 49 top-bar pictures. */
void addTopBarFace (BoxBuilder& b)
{
    b.push (dualKind, 0.5f, {});
    b.setTopRocking();
    addPanelImage (b, 41, 49, -1, 16, true);
    addPanelImage (b, 41, 49, -1, 16, true);
    b.pop();
}

/** "0Rr" style right-side tokens: the x token with Rr appended on the right. */
juce::String sideRectangle (bool left, const char* x, const char* rest)
{
    return juce::String (x) + (left ? "" : "Rr") + " " + rest;
}

// Deck A's face, or deck B's, its mirror image: header, waveform and pitch
// sections above a strip of seek controls, the time, tempo and pitch
// readouts and the transport buttons.
ComponentBox* buildDeckFace (LayoutBuilder& builder, bool left, bool transport)
{
    auto at = [left] (const char* deckA, const char* deckB) { return left ? deckA : deckB; };
    BoxBuilder b;
    b.pushRoot (constrainingKind, 0.0f, {});
    b.getCurrentConstrainingBox()->setLimits (308, 185, 2048, 222, false, false);
    b.push (stackKind, 0.0f, {});
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt (at ("2 0 103M 30", "2Rr 0 103M 30"), "headerSection");
    b.addSlotAt (at ("0 30 103M 100", "0Rr 30 103M 100"), "waveSection");
    b.addSlotAt (at ("2Rr 0 96 130", "2 0 96 130"), "pitchSection");
    b.pushAt (at ("0 1Rr 0M 48", "0Rr 1Rr 0M 48"), stackKind, 0.0f, {});
    b.pop();
    b.pushAt (at ("1 3Rr 182M 46", "1Rr 3Rr 182M 46"), positioningKind, 0.0f, {});
    b.pushAt (at ("0 1 55M 22", "54 1 55M 22"), flatKind, 0.0f, {});
    addPanelImage (b, 50, 22, 22, 25, true);
    b.pop();
    b.pushAt (at ("0 1Rr 55M 22", "54 1Rr 55M 22"), flatKind, 0.0f, {});
    addPanelImage (b, 50, 22, 0, 25, true);
    b.pop();
    b.addSlotAt (at ("1 2Rr 57M 41", "55 2Rr 57M 41"), "peakview");
    if (left)
    {
        b.addSlotAt ("35Rr 2Rr 18 39", "reverse");
        b.addSlotAt ("18Rr 2Rr 14 25", "seekBackward");
        b.addSlotAt ("1Rr 2Rr 14 25", "seekForward");
        b.addSlotAt ("3Rr 4 28 13", "seekLength");
    }
    else
    {
        b.addSlotAt ("1 2Rr 14 25", "seekBackward");
        b.addSlotAt ("18 2Rr 14 25", "seekForward");
        b.addSlotAt ("2 4 28 13", "seekLength");
        b.addSlotAt ("34 2Rr 18 39", "reverse");
    }
    b.pop();
    b.pop();
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt (at ("0 48Rr 70% 38", "30% 48Rr 70% 38"), "time");
    b.addSlotAt (at ("70% 48Rr 20% 38", "10% 48Rr 20% 38"), "bpmDisplay");
    b.addSlotAt (at ("90% 45Rr 10% 38", "0 45Rr 10% 38"), "pitchDisplay");
    const char* transportSlot = at ("playerControlA", "playerControlB");
    b.addSlotAt (at ("2Rr 3Rr 178 46", "2 3Rr 178 46"), transportSlot);
    auto* root = rootOf (b);
    root->setSlotComponent ("headerSection", builder.buildHeaderSection (left, transport));
    root->setSlotComponent ("waveSection", builder.buildWaveSection (left));
    root->setSlotComponent ("pitchSection", builder.buildPitchSection (left));
    root->setSlotComponent (transportSlot, builder.buildTransportButtons (transport));
    return root;
}
} // namespace

namespace
{
// The program deletes the builder in its shut-down; whatever else made one
// (a panel shown on its own, a test) lets it go with the framework's
// shut-down objects, before the framework counts what was never deleted.
struct BuilderAtShutdown : private juce::DeletedAtShutdown
{
    ~BuilderAtShutdown() override { builderHolder().deleteInstance(); }
};
} // namespace

LayoutBuilder* LayoutBuilder::getInstance()
{
    CORE_ASSERT_MESSAGE_THREAD;
    return builderHolder().get ([] {
        auto* made = LayoutFactory::current().createLayoutBuilder().release();
        // Made after the builder, so deleted before what the builder made.
        new BuilderAtShutdown();
        return made;
    });
}

void LayoutBuilder::deleteInstance()
{
    builderHolder().deleteInstance();
}

std::unique_ptr<ComponentBox> buildExternalControlSettingsLayout()
{
    if (auto* builder = LayoutBuilder::getInstance())
        return std::unique_ptr<ComponentBox> (builder->buildExternalControlSettings (false));
    return std::unique_ptr<ComponentBox> (LayoutBuilder().buildExternalControlSettings (false));
}

LayoutFactory& LayoutFactory::current()
{
    static FullLayoutFactory full;
    auto* chosen = UiBehaviour::current().layoutFactory;
    return chosen != nullptr ? *chosen : full;
}

//==============================================================================
ComponentBox* LayoutBuilder::spareLayoutOne() { return nullptr; }
ComponentBox* LayoutBuilder::spareLayoutTwo() { return nullptr; }
ComponentBox* LayoutBuilder::spareLayoutThree() { return nullptr; }

ComponentBox* LayoutBuilder::spareLayoutFour (int, int)
{
    BoxBuilder b;
    return b.pop();
}

ComponentBox* LayoutBuilder::spareLayoutFive (int first, int second) { return spareLayoutFour (first, second); }

ComponentBox* LayoutBuilder::spareLayoutSix (int)
{
    BoxBuilder b;
    return b.pop();
}

ComponentBox* LayoutBuilder::spareLayoutSeven (int, int, int, int)
{
    BoxBuilder b;
    return b.pop();
}

ComponentBox* LayoutBuilder::spareLayoutEight()
{
    BoxBuilder b;
    return b.pop();
}

//==============================================================================
ComponentBox* LayoutBuilder::buildSession (bool narrowCentre, bool boundedDecks, bool mixerBar)
{
    const auto centre = narrowCentre ? -149.0f : -226.0f;
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.pushAt ("0 0 0M 50", flatKind, 0.0f, {});
    b.addSlot ("fxSection1");
    b.addSlot ("fxSection2");
    b.pop();
    b.pushAt ("0 50 0M 270", butterflyKind, centre, "sessionButterfly");
    auto addDeck = [&b, boundedDecks] (const char* constraintName, const char* slot)
    {
        if (boundedDecks)
        {
            b.push (positioningKind, 0.0f, {});
            b.pushAt ("0Rr 0 0M 0M", constrainingKind, 0.0f, constraintName);
            b.getCurrentConstrainingBox()->setLimits (10, 10, 2000, 269, false, false);
            b.addSlot (slot);
            b.pop();
            b.pop();
        }
        else
        {
            b.push (constrainingKind, 0.0f, {});
            b.getCurrentConstrainingBox()->setLimits (10, 10, 800, 269, true, false);
            b.addSlot (slot);
            b.pop();
        }
    };
    addDeck ("playerAconstraint", "playerA");
    b.push (constrainingKind, 0.0f, {});
    b.getCurrentConstrainingBox()->setLimits (10, 10, 320, 269, false, false);
    b.addSlot ("centerZone");
    b.pop();
    addDeck ("playerBcontraint", "playerB");
    b.pop();
    b.pushAt ("0 320 0M 320M", butterflyKind, centre, {});
    b.addSlot ("sampler0");
    b.addSlot ("centerZone2");
    b.addSlot ("sampler1");
    b.pop();
    auto* root = rootOf (b);
    root->setSlotComponent ("centerZone", buildCenterZone (false, mixerBar));
    root->setSlotComponent ("centerZone2", buildCenterZone2());
    return root;
}

ComponentBox* LayoutBuilder::buildCenterZone (bool, bool mixerBar)
{
    BoxBuilder b;
    if (mixerBar)
    {
        b.pushRoot (positioningKind, 0.0f, {});
        b.pushAt ("0 0 100% 22", flatKind, 0.0f, {});
        b.addSlot ("quantize");
        b.addSlot ("recorder");
        b.pop();
        b.pushAt ("0 22 100%c 22M", flatKind, 0.0f, {});
        b.addSlot ("mixer");
        b.pop();
    }
    else
    {
        b.pushRoot (dualKind, -22.0f, {});
        b.addSlot ("mixer");
    }
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildCenterZone2()
{
    BoxBuilder b;
    b.pushRoot (dualKind, -22.0f, {});
    b.addSlot ("mixer2");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildTopBar (bool leftExtras, bool rightExtras)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.pushAt ("0 0 101 98", stackKind, 0.0f, {});
    addPanelImage (b, 101, 98, -1, -1, true);
    b.addSlot ("logoComponent");
    b.pop();

    b.pushAt (leftExtras ? "101 0 182 98" : "101 0 147 98", stackKind, 0.0f, {});
    addTopBarFace (b);
    b.pop();
    b.addSlotAt ("105 4 15 8M", "leftInputMeter");
    b.addSlotAt ("131 0 137 98", "extControlHudL");
    if (leftExtras)
    {
        b.addSlotAt ("242 19 35 25", "aDeckL");
        b.addSlotAt ("242 19Rr 35 25", "bDeckL");
    }

    const int x = 248 + (leftExtras ? 35 : 0);
    const int w = 496 + (leftExtras ? 35 : 0) + (rightExtras ? 35 : 0);
    b.pushAt (juce::String (x) + " 0 " + juce::String (w) + "M 98", stackKind, 0.0f, {});
    addTopBarFace (b);
    b.addSlot ("beatMatcher");
    b.pop();

    b.pushAt (rightExtras ? "101Rr 0 182 98" : "101Rr 0 147 98", stackKind, 0.0f, {});
    addTopBarFace (b);
    b.pop();
    if (rightExtras)
    {
        b.addSlotAt ("240Rr 19 35 25", "aDeckR");
        b.addSlotAt ("240Rr 19Rr 35 25", "bDeckR");
    }
    b.addSlotAt ("131Rr 0 107 98", "extControlHudR");
    b.addSlotAt ("105Rr 4 15 8M", "rightInputMeter");

    b.pushAt ("0Rr 0 101 98", stackKind, 0.0f, {});
    addPanelImage (b, 101, 98, -1, -1, true);
    b.addSlot ("systemMonitor");
    b.pop();
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildBeatMatcher (juce::Colour)
{
    auto* lookAndFeel = new DruvoLookAndFeelDeletedAtShutdown();
    for (int slot : { 3, 4, 5 })
        lookAndFeel->setImage (slot, zoomSliderImage (slot));

    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.getCurrentBox()->setLookAndFeel (lookAndFeel);
    b.pushAt ("50%c 50%c 8M 8M", stackKind, 0.0f, {});
    b.push (dualKind, 0.5f, "mainBox");
    b.setTopRocking();
    b.addSlot ("waveFormA");
    b.addSlot ("waveFormB");
    b.pop();
    b.pop();
    b.addSlotAt ("8Rr 4 20 50", "zoomSelector");
    b.pushAt ("8Rr 57 20 21", flatKind, 0.0f, {});
    addPanelImage (b, 20, 21, -1, -1, false);
    b.pop();
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildVinylDisplay (bool left)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    if (left)
    {
        b.addSlotAt ("4 4 90 8M", "vinylDisplayL");
        b.addSlotAt ("98 50%c 6 10M", "qualityMeterL");
    }
    else
    {
        b.addSlotAt ("4Rr 4 90 8M", "vinylDisplayR");
        b.addSlotAt ("98Rr 50%c 6 10M", "qualityMeterR");
    }
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildPlayer (bool deckA, bool transport)
{
    return deckA ? buildPlayerA (transport) : buildPlayerB (transport);
}

ComponentBox* LayoutBuilder::buildPlayerWithController (bool deckA, bool transport, bool deckOnly, int locatorCount)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.pushAt ("0 0Rr 0M 0M", flatKind, 0.0f, {});
    b.pop();
    if (deckOnly)
        b.addSlotAt ("0 0Rr 0M 0M", "player");
    else
    {
        b.addSlotAt ("0 0 0M 222", "player");
        b.pushAt ("0 220 0M 221M", positioningKind, 0.0f, {});
        b.addSlotAt ("0 1 0M 50", "druvor");
        b.pop();
    }
    auto* root = rootOf (b);
    root->setSlotComponent ("player", buildPlayer (deckA, transport));
    if (! deckOnly)
        root->setSlotComponent ("druvor", buildDeckController (deckA, locatorCount));
    return root;
}

ComponentBox* LayoutBuilder::buildTransportButtons (bool transport)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.addSlotAt ("0Rr 50%c 58 39", transport ? "playPauseSlot" : "flexibleCtrl");
    b.addSlotAt ("60Rr 50%c 58 39", transport ? "cuePlaySlot" : "relativeCtrl");
    b.addSlotAt ("120Rr 50%c 58 39", transport ? "cuePauseSlot" : "absoluteCtrl");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildDeckController (bool left, int locatorCount)
{
    BoxBuilder b;
    b.pushRoot (stackKind, 0.0f, {});
    b.push (positioningKind, 0.0f, {});
    if (left)
    {
        b.addSlotAt ("0 2 320 5M", "locsSection");
        b.addSlotAt ("2C 2 167 5M", "loopSection");
    }
    else
    {
        b.addSlotAt ("0 2 167 5M", "loopSection");
        b.addSlotAt ("2C 2 320 5M", "locsSection");
    }
    auto* root = rootOf (b);
    root->setSlotComponent ("loopSection", buildLoopSection (left));
    root->setSlotComponent ("locsSection", buildLocatorSection (locatorCount));
    return root;
}

ComponentBox* LayoutBuilder::buildFxSlot (bool withDepth)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.addSlotAt ("0 0 0M 0M", "fx");
    auto* root = rootOf (b);
    root->setSlotComponent ("fx", buildFxControls (withDepth));
    return root;
}

ComponentBox* LayoutBuilder::buildAutoPlayBar()
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.pushAt ("50%c 50%c 423 54", positioningKind, 0.0f, {});
    b.addSlotAt ("4 50%c 79 21", "autoPlayMode");
    b.pushAt ("113 50%c 200 54", flatKind, 0.0f, {});
    b.setTopRocking();
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("0 50%c 91 21", "repeat");
    b.addSlotAt ("103 50%c 97 21", "shuffle");
    b.pop();
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("0 50%c 53 23", "previous");
    b.addSlotAt ("50%c 50%c 53 23", "playPause");
    b.addSlotAt ("147 50%c 53 23", "next");
    b.pop();
    b.pop();
    b.addSlotAt ("343 0 80 21", "fadeLabel");
    b.addSlotAt ("343 21 80 23", "fadeSlider");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildTrackInfo()
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.pushAt ("10 5% 20M 35%", positioningKind, 0.0f, {});
    b.pushAt ("0 0 100M 0M", flatKind, 0.0f, "titles");
    addNamedRockedColumn (b, "titles", { "title", "artist", "album" });
    b.pop();
    b.addSlotAt ("100R 0 100 0M", "artwork");
    b.pop();
    b.pushAt ("0 45% 0M 40%", dualKind, 0.5f, "mainBox");
    const struct
    {
        const char *box, *keys, *values;
        std::initializer_list<const char*> keyNames, valueNames;
    } columns[] = {
        { "infos1", "keys1", "values1", { "typeK", "sizeK", "createdK", "modifiedK", "lastPlayK" },
          { "typeV", "sizeV", "createdV", "modifiedV", "lastPlayV" } },
        { "infos2", "keys2", "values2", { "sRateK", "channelsK", "bitrateK", "id3K", "counterK" },
          { "sRateV", "channelsV", "bitrateV", "id3V", "counterV" } },
    };
    for (const auto& c : columns)
    {
        b.push (positioningKind, 0.0f, {});
        b.pushAt ("15 0 30M 0M", dualKind, 0.7f, c.box);
        addNamedRockedColumn (b, c.keys, c.keyNames);
        addNamedRockedColumn (b, c.values, c.valueNames);
        b.pop();
        b.pop();
    }
    b.pop();
    b.pushAt ("10 90% 20M 10%", dualKind, 0.25f, "footerBox");
    b.addSlot ("locationK");
    b.addSlot ("locationV");
    b.pop();
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildDeviceFrame (juce::Colour, const juce::String& label)
{
    BoxBuilder b;
    pushConstrainedStack (b, 213, 160, 1024, 2048);
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("10 40 20M 45M", "contentSlot");
    b.pop();
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("80 12 162M 20", "infoSlot");
    b.pop();
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("27 9 48 18", "labelSlot");
    b.addSlotAt ("23Rr 8 40 19", "focusIndicatorSlot");
    b.pop();
    auto* root = rootOf (b);
    root->setSlotComponent ("labelSlot", new DeviceLabelComponent (label, false));
    return root;
}

ComponentBox* LayoutBuilder::buildDeviceColumn (juce::Colour colour, const juce::String& label)
{
    BoxBuilder b;
    pushConstrainedStack (b, 100, 100, 2048, 2048);
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("33 0 68M 0M", "body");
    b.pop();
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("0 0 33 1M", "header");
    b.addSlotAt ("0Rr 0 36 1M", "footer");
    b.pop();
    auto* root = rootOf (b);
    root->setSlotComponent ("header", buildDeviceHeader (colour));
    root->setSlotComponent ("footer", buildDeviceFooter (colour));
    root->setSlotComponent ("body", buildDeviceBody (colour));
    root->setSlotComponent ("labelSlot", new DeviceLabelComponent (label, true));
    return root;
}

ComponentBox* LayoutBuilder::buildDeviceFooter (juce::Colour)
{
    BoxBuilder b;
    pushConstrainedStack (b, 36, 97, 36, 2048);
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("7 17 19 42M", "customSlot");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildDeviceHeader (juce::Colour)
{
    BoxBuilder b;
    pushConstrainedStack (b, 33, 97, 33, 2048);
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("8 30 18 42", "labelSlot");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildDeviceBody (juce::Colour)
{
    BoxBuilder b;
    b.pushRoot (stackKind, 0.0f, {});
    b.push (positioningKind, 0.0f, {});
    b.addSlotAt ("10 8 20M 16M", "contentSlot");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildPlayerA (bool transport) { return buildDeckFace (*this, true, transport); }
ComponentBox* LayoutBuilder::buildPlayerB (bool transport) { return buildDeckFace (*this, false, transport); }

ComponentBox* LayoutBuilder::buildPitchSection (bool left)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.pushAt (left ? "0 0 58 0M" : "0Rr 0 58 0M", positioningKind, 0.0f, "mainPitchControls");
    b.addSlotAt (left ? "3 2 55 25" : "3Rr 2 55 25", "pitchMode");
    b.pushAt (left ? "3 35 23 90" : "3Rr 35 23 90", positioningKind, 0.0f, {});
    b.addSlotAt ("0 18 23 18", "bendDown");
    b.addSlotAt ("0 36 23 18", "pitchReset");
    b.addSlotAt ("0 54 23 18", "bendUp");
    b.pop();
    b.pushAt (left ? "0Rr 30 30 100" : "0 30 30 100", positioningKind, 0.0f, {});
    b.addSlotAt ("50%c 50%c 30 0M", "pitchSlider");
    b.pop();
    b.pop();
    b.pushAt (left ? "0Rr 2 34 2M" : "0 2 34 2M", positioningKind, 0.0f, {});
    b.addSlotAt ("0 0 34 40", "pitchRangeSelector");
    b.addSlotAt ("0 44 34 40", "match");
    b.addSlotAt ("0 88 34 40", "sync");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildWaveSection (bool left)
{
    BoxBuilder b;
    b.pushRoot (constrainingKind, 0.0f, {});
    b.getCurrentConstrainingBox()->setLimits (10, 10, 2048, 100, false, false);
    b.push (positioningKind, 0.0f, {});
    b.pushAt ("0 0 0M 0M", flatKind, 0.0f, {});
    b.setTopRocking();
    addPanelImage (b, 200, 50, 50, 100, true);
    addPanelImage (b, 200, 50, 0, 100, true);
    b.pop();
    b.addSlotAt ("1 3 2M 5M", "waveform");
    b.addSlotAt (left ? "2 50%c 17 2M" : "2Rr 50%c 17 2M", "waveformControls");
    b.addSlotAt ("50%c 0Rr 224 17", "beatGridControls");
    b.addSlotAt (left ? "2Rr 0Rr 17 17" : "2 0Rr 17 17", "hideShowGridEdit");
    b.addSlotAt (left ? "2Rr 1 55 1M" : "2 1 55 1M", "waveformInfo");
    auto* root = rootOf (b);
    root->setSlotComponent ("waveformControls", buildWaveformControls());
    root->setSlotComponent ("beatGridControls", buildBeatGridControls());
    root->setSlotComponent ("waveformInfo", buildWaveformInfo (left));
    return root;
}

ComponentBox* LayoutBuilder::buildHeaderSection (bool left, bool withScratchMode)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    if (withScratchMode)
    {
        b.addSlotAt (left ? "0 50%c 62 25" : "0Rr 50%c 62 25", "scratchMode");
        b.addSlotAt (sideRectangle (left, "66", "2 62M 5"), "focusIndicatorSlot");
        b.addSlotAt (sideRectangle (left, "66", "7 62M 10M"), "infoSlot");
    }
    else
    {
        b.addSlotAt (sideRectangle (left, "2", "2 0M 5"), "focusIndicatorSlot");
        b.addSlotAt (sideRectangle (left, "2", "7 0M 10M"), "infoSlot");
    }
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildWaveformControls()
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.addSlotAt ("50%c 0 17 17", "zoomIn");
    b.addSlotAt ("50%c 18 17 17", "zoomReset");
    b.addSlotAt ("50%c 36 17 17", "zoomOut");
    b.addSlotAt ("50%c 0Rr 17 17", "scrollMode");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildBeatGridControls()
{
    const std::pair<int, const char*> buttons[] = {
        { 0, "shrinkBeatIntervals" }, { 18, "expandBeatIntervals" }, { 45, "moveGridLeft" }, { 63, "moveGridRight" },
        { 90, "defineDownBeat" },     { 117, "halveBpm" },           { 135, "doubleBpm" },   { 162, "addSubGrid" },
        { 180, "removeSubGrid" },     { 207, "clearAnalyzeBeatGrid" },
    };
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    for (const auto& [x, name] : buttons)
        b.addSlotAt (juce::String (x) + " 0Rr 17 17", name);
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildWaveformInfo (bool left)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.addSlotAt (left ? "28 0 27 17" : "0 0 27 17", "snapButton");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildLoopSection (bool left)
{
    BoxBuilder manual;
    manual.pushRoot (positioningKind, 0.0f, {});
    manual.addSlotAt ("0 0 24 20", "loopIn");
    manual.addSlotAt ("25 0 24 20", "loopOut");
    manual.addSlotAt ("0 0Rr 49 20", "loopOnOff");

    BoxBuilder automatic;
    automatic.pushRoot (positioningKind, 0.0f, {});
    automatic.addSlotAt ("0 50%c 14 40", "autoLoopDecrementButton");
    automatic.pushAt ("14 50%c 88 40", arrayKind, 0.0f, {});
    addNumberedSlots (automatic, "autoLoop", 1, 8);
    automatic.pop();
    automatic.addSlotAt ("0Rr 50%c 14 40", "autoLoopIncrementButton");

    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.addSlotAt (left ? "0 50%c 116 40" : "2Rr 50%c 116 40", "autoLoop");
    b.addSlotAt (left ? "117 50%c 49 40" : "119Rr 50%c 49 40", "manualLoop");
    auto* root = rootOf (b);
    root->setSlotComponent ("manualLoop", rootOf (manual));
    root->setSlotComponent ("autoLoop", rootOf (automatic));
    return root;
}

ComponentBox* LayoutBuilder::buildSyncSection (bool left)
{
    BoxBuilder sync;
    sync.pushRoot (positioningKind, 0.0f, {});
    sync.pushAt ("0 3 69 40", positioningKind, 0.0f, {});
    sync.addSlotAt (left ? "0 0 34 40" : "0Rr 0 34 40", "match");
    sync.addSlotAt (left ? "0Rr 0 34 40" : "0 0 34 40", "sync");

    BoxBuilder reverse;
    reverse.pushRoot (positioningKind, 0.0f, {});
    reverse.pushAt ("50%c 2 18 7", flatKind, 0.0f, {});
    reverse.pop();
    reverse.addSlotAt (left ? "2 0Rr 28 30" : "0 0Rr 28 30", "reverse");

    BoxBuilder range;
    range.pushRoot (positioningKind, 0.0f, {});
    range.pushAt ("0 2 53 7", flatKind, 0.0f, {});
    addPanelImage (range, 53, 7, -1, -1, false);
    range.pop();
    range.addSlotAt (left ? "2 0Rr 52 30" : "0 0Rr 52 30", "pitchRangeSelector");

    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.pushAt ("50%c 50%c 152 0M", positioningKind, 0.0f, {});
    b.addSlotAt (left ? "0 0 68 43" : "0Rr 0 68 43", "syncSection");
    b.addSlotAt (left ? "68 2 29 41" : "68Rr 2 29 41", "reverseSection");
    b.addSlotAt (left ? "97 2 53 41" : "97Rr 2 53 41", "pitchRangeSection");
    auto* root = rootOf (b);
    root->setSlotComponent ("syncSection", rootOf (sync));
    root->setSlotComponent ("reverseSection", rootOf (reverse));
    root->setSlotComponent ("pitchRangeSection", rootOf (range));
    return root;
}

ComponentBox* LayoutBuilder::buildLocatorSection (int count)
{
    if (count != 3 && count != 6 && count != 8 && count != 9)
        return nullptr;
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    switch (count)
    {
        case 3:
            addRockedColumn (b, "0 50%c 63 39", "locator", 1, 3);
            addRockedColumn (b, "63 50%c 12 39", "delocator", 1, 3);
            addHiddenNumberedSlots (b, "locator", 4, 9);
            addHiddenNumberedSlots (b, "delocator", 4, 9);
            break;
        case 6:
            addRockedColumn (b, "0 50%c 44 39", "locator", 1, 3);
            addRockedColumn (b, "44 50%c 12 39", "delocator", 1, 3);
            addRockedColumn (b, "56 50%c 44 39", "locator", 4, 6);
            addRockedColumn (b, "100 50%c 12 39", "delocator", 4, 6);
            addHiddenNumberedSlots (b, "locator", 7, 9);
            addHiddenNumberedSlots (b, "delocator", 7, 9);
            break;
        case 8:
            addRockedColumn (b, "0 50%c 142 39", "locator", 1, 4);
            addRockedColumn (b, "142 50%c 12 39", "delocator", 1, 4);
            addRockedColumn (b, "154 50%c 142 39", "locator", 5, 8);
            addRockedColumn (b, "296 50%c 12 39", "delocator", 5, 8);
            break;
        default:
            addRockedColumn (b, "0 50%c 25 39", "locator", 1, 3);
            addRockedColumn (b, "25 50%c 25 39", "locator", 4, 6);
            addRockedColumn (b, "50 50%c 25 39", "locator", 7, 9);
            addHiddenNumberedSlots (b, "delocator", 1, 9);
            break;
    }
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildMiniFx (bool left)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.addSlotAt (left ? "0 2 37 20" : "0Rr 2 37 20", "minifxOnOff");
    b.pushAt (left ? "38 4 71 36" : "1 4 71 36", stackKind, 0.0f, "minifxAmountStack");
    b.push (positioningKind, 0.0f, "minifxAmountStackIn");
    b.addSlotAt (left ? "1Rr 50%c 34 34" : "1 50%c 34 34", "minifxAmount");
    b.pop();
    b.pop();
    b.addSlotAt (left ? "0 3rR 70 20" : "40 3rR 70 20", "minifxSelect");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildFxControls (bool withDepth)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.addSlotAt ("0 0 70 20", "inputMode");
    b.addSlotAt ("70 0 37 20", "minifxOnOff");
    b.addSlotAt ("117 0 70 20", "minifxSelect");
    auto addKnob = [&b] (const char* rectangle, const char* stackName, const char* innerName, const char* slot)
    {
        b.pushAt (rectangle, stackKind, 0.0f, stackName);
        b.push (positioningKind, 0.0f, innerName);
        b.addSlotAt ("1Rr 50%c 34 34", slot);
        b.pop();
        b.pop();
    };
    addKnob ("197 0 71 36", "minifxAmountStack", "minifxAmountStackIn", "minifxAmount");
    if (withDepth)
        addKnob ("310 0 71 36", "minifxDepthStack", "minifxDepthStackIn", "minifxDepth");
    return rootOf (b);
}

ComponentBox* LayoutBuilder::buildExternalControlSettings (bool withTimecodeFile)
{
    BoxBuilder b;
    b.pushRoot (positioningKind, 0.0f, {});
    b.addSlotAt ("0, 0, 50%, 375", "leftDeckPrefs");
    b.addSlotAt ("50%, 0, 50%, 375", "rightDeckPrefs");
    b.addSlotAt ("50%Cc 335 210M 50", "info");
    auto* root = rootOf (b);
    root->setSlotComponent ("leftDeckPrefs", buildDeckPreferences (true, withTimecodeFile));
    root->setSlotComponent ("rightDeckPrefs", buildDeckPreferences (false, withTimecodeFile));
    return root;
}

ComponentBox* LayoutBuilder::buildDeckPreferences (bool left, bool withTimecodeFile)
{
    const juce::String s = left ? "L" : "R";
    const bool t = withTimecodeFile;
    BoxBuilder b;
    auto slot = [&b, &s] (const char* rectangle, const char* name) { b.addSlotAt (rectangle, name + s); };
    /** A dual-box part: a pushed positioning box holding one at "0 0 0M 0M" with one slot. */
    auto part = [&b, &slot] (const char* rectangle, const char* name)
    {
        b.push (positioningKind, 0.0f, {});
        b.pushAt ("0 0 0M 0M", positioningKind, 0.0f, {});
        slot (rectangle, name);
        b.pop();
        b.pop();
    };
    b.pushRoot (positioningKind, 0.0f, {});
    b.pushAt ("10 10 20M 70M", positioningKind, 0.0f, {});

    b.pushAt (t ? "0 0 0M 150" : "0 0 0M 110", positioningKind, 0.0f, {});
    slot (t ? "0 25 40% 20" : "0 35 40% 20", "audioInputLbl");
    slot (t ? "40% 26 60% 18" : "40% 36 60% 18", "audioInput");
    slot (t ? "40% 81 60% 18" : "40% 61 60% 18", "inputPreamp");
    if (t)
    {
        slot ("0 50 15% 20", "timecodeFileEnable");
        slot ("15% 50 15% 20", "timecodeFileReset");
        slot ("30% 51 70% 18", "timecodeFile");
    }
    b.pushAt (t ? "0 80 0M 45" : "0 60 0M 45", dualKind, 0.6f, {});
    part ("0 25 0M 20", "controlMediaLbl");
    part ("0 26 0M 18", "controlMedia");
    b.pop();
    b.pop();

    slot (t ? "50%c 150 117 15" : "50%c 115 117 15", "u46State");
    if (! t)
    {
        slot ("50%c 140 40 20", "rpm");
        slot ("70%c 140 40 20", "rpmLbl");
    }

    b.pushAt ("0 165 0M 140", stackKind, 0.0f, {});
    b.addColour (juce::Colours::white.withAlpha (0.7f));
    b.push (positioningKind, 0.0f, {});
    slot (t ? "0 2 55% 20" : "0 2 45% 20", "inputGainLbl");
    slot (t ? "55% 0 25 25" : "45% 4 50% 16", "inputGain");
    b.pushAt ("0 25 0M 80", butterflyKind, -80.0f, {});
    auto balance = [&b, &slot] (const char* labelName, const char* sliderName, const char* invertName)
    {
        b.push (dualKind, 0.66f, {});
        b.setTopRocking();
        b.push (positioningKind, 0.0f, {});
        slot ("0Cc 0 75 50%", labelName);
        slot ("0Cc 0Rr 30 50%", sliderName);
        b.pop();
        b.push (positioningKind, 0.0f, {});
        slot ("0Cc 5 30 20", invertName);
        b.pop();
        b.pop();
    };
    balance ("inputLRBalanceLbl", "inputLRBalance", "lRInverted");
    b.push (positioningKind, 0.0f, {});
    slot ("0 0Cc 0M 80", "signalDisplay");
    b.pop();
    balance ("inputPABalanceLbl", "inputPABalance", "phaseInverted");
    b.pop();
    b.pushAt ("50%c 115 0M 20", positioningKind, 0.0f, {});
    slot ("0 0 48% 20", "thresholdLbl");
    slot ("46% 0 35% 20", "threshold");
    slot ("79% 0 22% 20", "thresholdValue");
    b.pop();
    b.pop();
    b.pop();
    b.pop();

    slot (left ? "37 35Rr 75 20" : "112Rr 35Rr 75 20", "qualityLbl");
    slot (left ? "112 35Rr 75 20" : "37Rr 35Rr 75 20", "quality");
    slot (left ? "20 0Rr 80 30" : "20Rr 0Rr 80 30", "calibrate");
    return rootOf (b);
}
} // namespace druvo
