#include <druvo/deck_panel/druvo_DeckAnimation.h>

#include <druvo/widgets/druvo_BuiltInMedia.h>

#include <cmath>

namespace gorvi
{
namespace
{
constexpr int stepsPerTurn = 100;
constexpr int blinkPeriodMs = 1000;
constexpr int centred = juce::RectanglePlacement::xMid | juce::RectanglePlacement::yMid;
const juce::Rectangle<int> recordArea (0, 0, 90, 90);

juce::CriticalSection animationViewsLock;
AnimationViews* animationViewsInstance = nullptr;
bool animationViewsDeleted = false;

int roundHalfToEven (double value) noexcept
{
    // nearbyint rounds halves to the even neighbour in the default mode.
    return (int) std::nearbyint (value);
}

core::Ref<pipes::RefCountedDrawable> loadNeedleDrawing()
{
    if (const auto* entry = druvo::BuiltInMedia::find ("deck_needle.svg"))
        if (auto drawing = juce::Drawable::createFromImageData (entry->data, (size_t) entry->size))
            return core::Ref<pipes::RefCountedDrawable> (new pipes::RefCountedDrawable (std::move (drawing)));
    return {};
}
} // namespace

core::Ref<lube::ImageObject> getDeckPicture (const juce::String& name)
{
    // The built-in media keep the decoded picture in the image cache, so
    // every deck shares one copy of the pixels.
    return core::Ref<lube::ImageObject> (new lube::ImageObject (druvo::BuiltInMedia::getImage (name)));
}

//==============================================================================
AnimationViews* AnimationViews::getInstance()
{
    const juce::ScopedLock hold (animationViewsLock);
    if (animationViewsInstance == nullptr && ! animationViewsDeleted)
        animationViewsInstance = new AnimationViews();
    return animationViewsInstance;
}

AnimationViews::AnimationViews()
{
    add ("fullArtwork", fullArtwork);
    add ("fullArtworkNeedled", fullArtworkNeedled);
    add ("fullArtworkNeedledPhased", fullArtworkNeedledPhased);
    add ("staticDisk", staticDisk);
    add ("staticDiskNeedled", staticDiskNeedled);
    add ("staticDiskNeedlePhased", staticDiskNeedlePhased);
}

AnimationViews::~AnimationViews()
{
    const juce::ScopedLock hold (animationViewsLock);
    if (animationViewsInstance == this)
        animationViewsInstance = nullptr;
    animationViewsDeleted = true;
}

void AnimationViews::add (const juce::String& name, int id)
{
    ids[name] = id;
    names[id] = name;
}

int AnimationViews::findView (const juce::String& name) const
{
    const auto it = ids.find (name);
    return it != ids.end() ? it->second : 0;
}

juce::String AnimationViews::getViewName (int id) const
{
    const auto it = names.find (id);
    return it != names.end() ? it->second : juce::String();
}

//==============================================================================
DeckAnimationIds::DeckAnimationIds()
{
    viewIdPort.setValue (AnimationViews::fullArtwork);
    // The starting values are no steps.
    wired = true;
    lastChanged = nullptr;
}

DeckAnimationIds::~DeckAnimationIds() = default;

int DeckAnimationIds::stepFrom (int current, Step step, bool flag) noexcept
{
    using V = AnimationViews;
    switch (step)
    {
        case Step::next:
            switch (current)
            {
                case V::fullArtwork: return flag ? V::fullArtworkNeedled : V::staticDisk;
                case V::fullArtworkNeedled: return flag ? V::fullArtworkNeedledPhased : V::staticDisk;
                case V::fullArtworkNeedledPhased: return V::staticDisk;
                case V::staticDisk: return flag ? V::staticDiskNeedled : V::fullArtwork;
                case V::staticDiskNeedled: return flag ? V::staticDiskNeedlePhased : V::fullArtwork;
                case V::staticDiskNeedlePhased: return V::fullArtwork;
                default: return V::fullArtwork;
            }
        case Step::previous:
            switch (current)
            {
                case V::fullArtwork: return flag ? V::staticDiskNeedlePhased : V::staticDisk;
                case V::fullArtworkNeedled: return V::fullArtwork;
                case V::fullArtworkNeedledPhased: return flag ? V::fullArtworkNeedled : V::fullArtwork;
                case V::staticDisk: return flag ? V::fullArtworkNeedledPhased : V::fullArtwork;
                case V::staticDiskNeedled: return V::staticDisk;
                case V::staticDiskNeedlePhased: return flag ? V::staticDiskNeedled : V::staticDisk;
                default: return V::fullArtwork;
            }
        case Step::enablingChanged:
            if (flag)
                return current;
            switch (current)
            {
                case V::fullArtwork:
                case V::fullArtworkNeedled:
                case V::fullArtworkNeedledPhased: return V::fullArtwork;
                case V::staticDisk:
                case V::staticDiskNeedled:
                case V::staticDiskNeedlePhased: return V::staticDisk;
                default: return V::fullArtwork;
            }
    }
    return V::fullArtwork;
}

void DeckAnimationIds::portChanged (pipes::ConnectionPortBase* port)
{
    if (wired && (port == &needleViewsEnabledPort || port == &externalControlPort || port == &previousViewTrigger
                  || port == &nextViewTrigger))
        lastChanged = port;
    pipes::Filter::portChanged (port);
}

void DeckAnimationIds::process()
{
    const auto* changed = lastChanged;
    lastChanged = nullptr;
    // A step starts from the view on screen, which the host may have set
    // from the stored choice since the last click.
    const int shown = viewIdPort.held();
    if (changed == nullptr)
    {
        currentId = shown;
        return;
    }
    const bool flag = externalControlPort.getValue() && needleViewsEnabledPort.getValue();
    const auto step = changed == &nextViewTrigger ? Step::next
                      : changed == &previousViewTrigger ? Step::previous
                                                        : Step::enablingChanged;
    currentId = stepFrom (shown, step, flag);
    if (currentId != shown)
        viewIdPort.setValue (currentId);
}

//==============================================================================
FullArtworkComponent::FullArtworkComponent() : resizer (new lube::ImageResizer())
{
    resizer->setPlacement (centred);
    image.connect (&resizer->resized, true);
}

FullArtworkComponent::~FullArtworkComponent()
{
    image.disconnect();
}

//==============================================================================
StaticDiskComponent::StaticDiskComponent()
    : discResizer (new lube::ImageResizer()), maskResizer (new lube::ImageResizer()), masker (new lube::ImageMasker()),
      merger (new lube::ImageMerger())
{
    maskResizer->image.connect (&maskSource, false);
    maskSource.setReference (getDeckPicture ("deck_disc_mask.png"));
    badgeSource.setReference (getDeckPicture ("deck_record_badge.png"));
    maskResizer->size.connect (&discResizer->size, true);
    masker->image.connect (&discResizer->resized, true);
    masker->mask.connect (&maskResizer->resized, true);
    merger->firstImage.connect (&masker->masked, true);
    merger->firstArea.setValue (recordArea);
    merger->secondImage.connect (&badgeSource, true);
    merger->secondArea.setValue (recordArea);
    image.connect (&merger->merged, true);
}

StaticDiskComponent::~StaticDiskComponent()
{
    image.disconnect();
}

//==============================================================================
RotatingDiskComponent::RotatingDiskComponent (StaticDiskComponent& disk)
    : rotator (new lube::ImageRotator()), merger (new lube::ImageMerger())
{
    rotator->steps.setValue (stepsPerTurn);
    rotator->image.connect (&disk.getMasker().masked, true);
    merger->firstImage.connect (&rotator->rotated, true);
    merger->firstArea.setValue (recordArea);
    merger->secondImage.connect (&disk.getBadgeSource(), true);
    merger->secondArea.setValue (recordArea);
    image.connect (&merger->merged, true);
}

RotatingDiskComponent::~RotatingDiskComponent()
{
    image.disconnect();
}

//==============================================================================
NeedlePathComponent::NeedlePathComponent() : renderer (new lube::DrawableRenderer()), rotator (new lube::ImageRotator())
{
    needle.setReference (loadNeedleDrawing());
    renderer->drawable.connect (&needle, true);
    renderer->area.setValue (juce::Rectangle<int> (47, 1, 6, 40));
    renderer->size.addListener (&sizeWatch);
    rotator->steps.setValue (stepsPerTurn);
    rotator->image.connect (&renderer->image, true);
    image.connect (&rotator->rotated, true);
}

NeedlePathComponent::~NeedlePathComponent()
{
    renderer->size.removeListener (&sizeWatch);
    image.disconnect();
}

juce::Rectangle<int> NeedlePathComponent::needleArea (int w, int h) noexcept
{
    int d = roundHalfToEven (7.0 * w / 100.0);
    if (d % 2 == 0)
        d -= 1;
    const int x = w / 2 - (d - 1) / 2;
    const int height = h / 2 - roundHalfToEven (0.3 * h);
    return { x, 0, d, height };
}

void NeedlePathComponent::sizeChanged()
{
    const auto [w, h] = renderer->size.getValue();
    renderer->area.setValue (needleArea (w, h));
}

//==============================================================================
NeedleFillComponent::NeedleFillComponent (NeedlePathComponent& needlePath)
    : path (needlePath), maskResizer (new lube::ImageResizer()), masker (new lube::ImageMasker()),
      blender (new lube::ImageMaskBlender())
{
    maskSource.setReference (getDeckPicture ("deck_disc_mask.png"));
    maskResizer->image.connect (&maskSource, true);
    masker->image.connect (&path.getRotator().rotated, true);
    masker->mask.connect (&maskResizer->resized, true);
    blender->mask.connect (&masker->masked, true);
    image.connect (&blender->blended, true);
    progress.setValue (0.0f);
    progress.addListener (&watch);
    path.getSizeInput().addListener (&watch);
    applySide();
}

NeedleFillComponent::~NeedleFillComponent()
{
    path.getSizeInput().removeListener (&watch);
    progress.removeListener (&watch);
    image.disconnect();
}

int NeedleFillComponent::fillSide (int w, int h, float done) noexcept
{
    if (! std::isfinite (done))
        done = 0.0f;
    done = juce::jlimit (0.0f, 1.0f, done);
    const int m = juce::jmax (w, h);
    const int b = (int) (0.3 * m);
    return b + roundHalfToEven ((double) (m - b) * done);
}

void NeedleFillComponent::applySide()
{
    const auto [w, h] = path.getSizeInput().getValue();
    const int side = fillSide (w, h, progress.getValue());
    // The mask is drawn again only when its side changes.
    if (maskResizer->size.getValue() != std::pair<int, int> (side, side))
        maskResizer->size.setValue (std::pair<int, int> (side, side));
}

NeedleComponent::NeedleComponent()
{
    addAndMakeVisible (pathLayer);
    addAndMakeVisible (fillLayer);
}

NeedleComponent::~NeedleComponent()
{
    removeAllChildren();
}

//==============================================================================
SingleDeckAnimationComponent::SingleDeckAnimationComponent()
{
    // Clicks go to the deck animation that holds the layers.
    setInterceptsMouseClicks (false, false);
    sizePort.setValue (std::pair<int, int> (100, 100));
    auto& artwork = fullArtwork.getResizer();
    artwork.size.connect (&sizePort, true);
    staticDisk.getDiscResizer().image.connect (&artwork.resized, true);
    staticDisk.getDiscResizer().size.connect (&artwork.size, true);
    needle.pathLayer.getSizeInput().connect (&staticDisk.getDiscResizer().size, true);
    needle.pathLayer.getRotator().angle.connect (&rotatingDisk.getRotator().angle, true);

    // A blinks over the artwork; B and C, over the discs, follow it.
    blinkerA.getResizer().image.connect (&artwork.resized, true);
    blinkerA.getResizer().size.connect (&sizePort, true);
    blinkerA.getLfo().period.setValue (blinkPeriodMs);
    for (auto* follower : { &blinkerB, &blinkerC })
    {
        follower->blinking.connect (&blinkerA.blinking, true);
        follower->getBlender().colour.connect (&blinkerA.getBlender().colour, true);
        follower->getLfo().period.connect (&blinkerA.getLfo().period, true);
        follower->getResizer().size.connect (&blinkerA.getResizer().size, true);
        follower->getResizer().image.connect (&staticDisk.getMaskResizer().resized, true);
    }
    needle.fillLayer.getBlender().colour.connect (&blinkerC.getBlender().colour, true);

    blinkerA.addAndMakeVisible (fullArtwork);
    blinkerB.addAndMakeVisible (staticDisk);
    blinkerC.addAndMakeVisible (rotatingDisk);
    addAndMakeVisible (blinkerA);
    addAndMakeVisible (blinkerB);
    addAndMakeVisible (blinkerC);
    phasePlace.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (phasePlace);
    addAndMakeVisible (needle);
    setSize (100, 100);
    resized();
}

SingleDeckAnimationComponent::~SingleDeckAnimationComponent()
{
    // The phase scope goes before the needle layer.
    if (phaseMeter != nullptr)
        removeChildComponent (phaseMeter.get());
    phaseMeter.reset();
    removeAllChildren();
}

void SingleDeckAnimationComponent::setPhaseMeter (juce::Component* meter)
{
    if (phaseMeter != nullptr)
        removeChildComponent (phaseMeter.get());
    else
        removeChildComponent (&phasePlace);
    phaseMeter.reset (meter);
    addChildComponent (meter != nullptr ? meter : &phasePlace, phaseMeterLayer);
    // The mask counts children by place: it is applied again.
    invalidate();
    update();
    resized();
}

//==============================================================================
DeckAnimationComponent::DeckAnimationComponent() : ids (new DeckAnimationIds())
{
    addAndMakeVisible (animation);
    animation.hiddenMask.connect (&ids->viewIdPort, true);
    ids->nextViewTrigger.connect (&clicked, false);
    ids->previousViewTrigger.connect (&rightClicked, false);
    resized();
}

DeckAnimationComponent::~DeckAnimationComponent()
{
    ids->nextViewTrigger.disconnect();
    ids->previousViewTrigger.disconnect();
    animation.hiddenMask.disconnect();
    removeAllChildren();
}

//==============================================================================
BrowsingDeckImageSwitcher::BrowsingDeckImageSwitcher() = default;

void BrowsingDeckImageSwitcher::process()
{
    const float direction = browseDirectionPort.getValue();
    // Exactly 0 is at rest; anything else (not a number too) picks a side.
    auto& chosen = direction == 0.0f ? idleImage : direction > 0.0f ? upImage : downImage;
    image.setReference (chosen.getReference());
}

BrowsingDeckComponent::BrowsingDeckComponent()
    : switcher (new BrowsingDeckImageSwitcher()), idle (new lube::ImageResizer()), up (new lube::ImageResizer()),
      down (new lube::ImageResizer())
{
    sizeInput.setValue (std::pair<int, int> (100, 100));
    idleSource.setReference (getDeckPicture ("deck_browse_idle.png"));
    upSource.setReference (getDeckPicture ("deck_browse_up.png"));
    downSource.setReference (getDeckPicture ("deck_browse_down.png"));
    const std::pair<lube::ImageResizer*, lube::ImagePort*> pictures[] = { { idle.get(), &idleSource },
                                                                          { up.get(), &upSource },
                                                                          { down.get(), &downSource } };
    for (const auto& [stage, source] : pictures)
    {
        stage->image.connect (source, true);
        stage->size.connect (&sizeInput, true);
    }
    switcher->idleImage.connect (&idle->resized, true);
    switcher->upImage.connect (&up->resized, true);
    switcher->downImage.connect (&down->resized, true);
    picture.image.connect (&switcher->image, true);

    maskSource.setReference (getDeckPicture ("deck_disc_mask.png"));
    getResizer().image.connect (&maskSource, true);
    getResizer().size.connect (&sizeInput, true);
    getLfo().period.setValue (blinkPeriodMs);
    addAndMakeVisible (picture);
}

BrowsingDeckComponent::~BrowsingDeckComponent()
{
    picture.image.disconnect();
    removeAllChildren();
}
} // namespace gorvi
