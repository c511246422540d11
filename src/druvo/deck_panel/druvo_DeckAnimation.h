#pragma once

// The pictures of a deck's cover area: the loaded track's artwork whole or
// cut into a record, a record turning with the control record, a needle whose
// fill shows how far the track has played, the control deck's phase scope,
// and, while the control record browses the library, a record stack with an
// arrow. Named views choose which layers show; clicks step through them.
//
// Every layer is a chain of image stages wired once, at construction: a
// change at an input port redraws what depends on it, and nothing else.
//
// In the gorvi namespace but built here: the external-control deck panel
// that hosts them is this library's, and the browser library builds on this one.

#include <lube/images/lube_ComponentBlinker.h>
#include <lube/images/lube_ImageComponent.h>
#include <lube/images/lube_ImageFilters.h>

#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_ColourPort.h>
#include <pipes/pipes_FloatPort.h>
#include <pipes/pipes_IntPairPort.h>
#include <pipes/pipes_TriggerPort.h>

#include <skarn/skarn_ClickableComponent.h>
#include <skarn/skarn_ComponentStack.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace gorvi
{
/** Calls back at once when a port it watches changes. */
class PortWatch : public pipes::ConnectionPortBaseListener
{
public:
    explicit PortWatch (std::function<void()> callback) : onChange (std::move (callback)) {}
    void portChanged (pipes::ConnectionPortBase*) override { onChange(); }

private:
    std::function<void()> onChange;
};

/** The view names that the deck-view settings hold, and their layer masks
    (bit i hides layer i). */
class AnimationViews : private juce::DeletedAtShutdown
{
public:
    static constexpr int fullArtwork = 30, fullArtworkNeedled = 14, fullArtworkNeedledPhased = 6, staticDisk = 29,
                         staticDiskNeedled = 13, staticDiskNeedlePhased = 5;

    /** Made on first use; none once shut-down deleted it. */
    static AnimationViews* getInstance();
    ~AnimationViews() override;

    /** 0 for a name it does not hold (the empty one too). */
    int findView (const juce::String& name) const;
    /** "" for an id it does not hold. */
    juce::String getViewName (int id) const;

private:
    AnimationViews();
    void add (const juce::String& name, int id);

    std::map<juce::String, int> ids;
    std::map<int, juce::String> names;
};

/** Which view a click leads to. The needle and phase views are reachable
    only while both enabling inputs are true. */
class DeckAnimationIds : public pipes::Filter
{
public:
    DeckAnimationIds();
    ~DeckAnimationIds() override;

    enum class Step { next, previous, enablingChanged };
    /** The view after the step from the current one, with flag = both
        enabling inputs true. */
    static int stepFrom (int current, Step step, bool flag) noexcept;

    juce::String getFilterName() const override { return "DeckAnimationIds"; }
    void portChanged (pipes::ConnectionPortBase* port) override;
    void process() override;

    int getCurrentId() const noexcept { return currentId; }

    /** The view on screen, which the host may also write. */
    class ViewIdOutput : public pipes::Output<pipes::IntPort>
    {
    public:
        using pipes::Output<pipes::IntPort>::Output;
        int held() const noexcept { return value; }
    };

private:
    // Before the ports: their starting values already reach portChanged.
    pipes::ConnectionPortBase* lastChanged = nullptr;
    bool wired = false;
    int currentId = AnimationViews::fullArtwork;

public:
    pipes::Input<pipes::BoolPort> needleViewsEnabledPort { *this, false };
    pipes::Input<pipes::BoolPort> externalControlPort { *this, false };
    pipes::Input<pipes::TriggerPort> previousViewTrigger { *this };
    pipes::Input<pipes::TriggerPort> nextViewTrigger { *this };
    ViewIdOutput viewIdPort { *this };
};

/** The artwork fitted into the layer, centred. */
class FullArtworkComponent : public lube::ImageComponent
{
public:
    FullArtworkComponent();
    ~FullArtworkComponent() override;
    lube::ImageResizer& getResizer() noexcept { return *resizer; }

private:
    core::Ref<lube::ImageResizer> resizer;
};

/** The artwork cut to a disc under the record's grooves, always 90 x 90. */
class StaticDiskComponent : public lube::ImageComponent
{
public:
    StaticDiskComponent();
    ~StaticDiskComponent() override;

    lube::ImageResizer& getDiscResizer() noexcept { return *discResizer; }
    lube::ImageResizer& getMaskResizer() noexcept { return *maskResizer; }
    lube::ImageMasker& getMasker() noexcept { return *masker; }
    lube::ImagePort& getBadgeSource() noexcept { return badgeSource; }

private:
    lube::ImagePort maskSource, badgeSource;
    core::Ref<lube::ImageResizer> discResizer, maskResizer;
    core::Ref<lube::ImageMasker> masker;
    core::Ref<lube::ImageMerger> merger;
};

/** The disc of the static disk turned by the rotation, under the grooves. */
class RotatingDiskComponent : public lube::ImageComponent
{
public:
    explicit RotatingDiskComponent (StaticDiskComponent& disk);
    ~RotatingDiskComponent() override;
    lube::ImageRotator& getRotator() noexcept { return *rotator; }

private:
    core::Ref<lube::ImageRotator> rotator;
    core::Ref<lube::ImageMerger> merger;
};

/** The needle marker: a bar hanging from the top edge, turned with the record. */
class NeedlePathComponent : public lube::ImageComponent
{
public:
    NeedlePathComponent();
    ~NeedlePathComponent() override;

    /** The bar's rectangle in a w x h layer. */
    static juce::Rectangle<int> needleArea (int width, int height) noexcept;

    /** The size the needle is drawn at (the layer's). */
    pipes::Input<pipes::IntPairPort>& getSizeInput() noexcept { return renderer->size; }
    lube::DrawableRenderer& getRenderer() noexcept { return *renderer; }
    lube::ImageRotator& getRotator() noexcept { return *rotator; }

private:
    void sizeChanged();

    PortWatch sizeWatch { [this] { sizeChanged(); } };
    core::Ref<lube::DrawableRenderer> renderer;
    core::Ref<lube::ImageRotator> rotator;
    pipes::DrawablePort needle;
};

/** The part of the needle inside a centred disc that grows with the
    progress, in the deck's colour. */
class NeedleFillComponent : public lube::ImageComponent
{
public:
    explicit NeedleFillComponent (NeedlePathComponent& path);
    ~NeedleFillComponent() override;

    /** The side of the fill's disc for the needle's size and the progress. */
    static int fillSide (int width, int height, float progress) noexcept;

    pipes::Input<pipes::FloatPort> progress;
    lube::ImageResizer& getMaskResizer() noexcept { return *maskResizer; }
    lube::ImageMaskBlender& getBlender() noexcept { return *blender; }

private:
    void applySide();

    PortWatch watch { [this] { applySide(); } };
    NeedlePathComponent& path;
    lube::ImagePort maskSource;
    core::Ref<lube::ImageResizer> maskResizer;
    core::Ref<lube::ImageMasker> masker;
    core::Ref<lube::ImageMaskBlender> blender;
};

class NeedleComponent : public skarn::ComponentStack
{
public:
    NeedleComponent();
    ~NeedleComponent() override;
    NeedlePathComponent pathLayer;
    NeedleFillComponent fillLayer { pathLayer };
};

/** The five layers of one deck's animation, shown by the view's mask. */
class SingleDeckAnimationComponent : public skarn::ComponentStack
{
public:
    enum Layer { fullArtworkLayer = 0, staticDiskLayer, rotatingDiskLayer, phaseMeterLayer, needleLayer };

    SingleDeckAnimationComponent();
    ~SingleDeckAnimationComponent() override;

    /** Takes it as layer 3 (before the needle) and owns it. */
    void setPhaseMeter (juce::Component* meter);
    juce::Component* getPhaseMeter() const noexcept { return phaseMeter.get(); }

    pipes::IntPairPort sizePort;

    FullArtworkComponent fullArtwork;
    StaticDiskComponent staticDisk;
    RotatingDiskComponent rotatingDisk { staticDisk };
    NeedleComponent needle;
    lube::ComponentBlinker blinkerA, blinkerB, blinkerC;

private:
    // Layer 3 before a phase scope comes: the needle stays layer 4.
    juce::Component phasePlace;
    std::unique_ptr<juce::Component> phaseMeter;
};

/** The deck animation: clicks step through the views. */
class DeckAnimationComponent : public skarn::ClickableComponent
{
public:
    DeckAnimationComponent();
    ~DeckAnimationComponent() override;

    SingleDeckAnimationComponent& getAnimation() noexcept { return animation; }
    DeckAnimationIds& getIds() noexcept { return *ids; }

private:
    SingleDeckAnimationComponent animation;
    core::Ref<DeckAnimationIds> ids;
};

/** Chooses the record-stack picture by the sign of the browse direction. */
class BrowsingDeckImageSwitcher : public pipes::Filter
{
public:
    BrowsingDeckImageSwitcher();
    juce::String getFilterName() const override { return "BrowsingDeckImageSwitcher"; }
    void process() override;

    pipes::Input<lube::ImagePort> idleImage { *this };
    pipes::Input<lube::ImagePort> upImage { *this };
    pipes::Input<lube::ImagePort> downImage { *this };
    pipes::Input<pipes::FloatPort> browseDirectionPort { *this, 0.0f };
    pipes::Output<lube::ImagePort> image { *this };
};

/** The record stack shown while the control record browses. */
class BrowsingDeckComponent : public lube::ComponentBlinker
{
public:
    BrowsingDeckComponent();
    ~BrowsingDeckComponent() override;

    BrowsingDeckImageSwitcher& getSwitcher() noexcept { return *switcher; }
    /** The pictures' size (the full artwork's). */
    pipes::Input<pipes::IntPairPort> sizeInput;
    lube::ImageComponent picture;

private:
    core::Ref<BrowsingDeckImageSwitcher> switcher;
    core::Ref<lube::ImageResizer> idle, up, down;
    lube::ImagePort idleSource, upSource, downSource, maskSource;
};

/** The built-in pictures of the cover area ("deck_disc_mask.png" and so on),
    as image objects shared by every deck; an object without an image when
    one cannot be had. */
core::Ref<lube::ImageObject> getDeckPicture (const juce::String& name);
} // namespace gorvi
