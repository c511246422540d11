#include <druvo/session_parts/druvo_SkinDressing.h>

#include <druvo/widgets/druvo_BuiltInMedia.h>

namespace druvo::skin
{
juce::String channelLetter (int channel)
{
    return channel >= 0 && channel < 4 ? juce::String::charToString ((juce::juce_wchar) ('A' + channel)) : juce::String();
}

juce::Image picture (const juce::String& name) { return BuiltInMedia::getImage (name + ".png"); }

juce::Image pictureCopy (const juce::String& name)
{
    auto image = picture (name);
    return image.isValid() ? image.createCopy() : image;
}

juce::Image lightIcon (const juce::String& icon) { return picture ("icon_" + icon + "_light"); }
juce::Image darkIcon (const juce::String& icon) { return picture ("icon_" + icon + "_dark"); }

void setStandardBackground (DruvoButton& button, const Family& family)
{
    button.setImage (0, family.plate());
    button.setImage (10, family.outline());
    button.setImage (15, family.outlinePressed());
    button.setImage (1, family.fill());
    button.setImage (11, family.fillEdge());
    button.setImage (16, family.fillPressed());
}

void setStandardIcon (DruvoButton& button, const juce::String& icon)
{
    const auto light = lightIcon (icon), dark = darkIcon (icon);
    for (int key : { 21, 31, 36 })
        button.setImage (key, light);
    for (int key : { 22, 32, 37 })
        button.setImage (key, dark);
}

DruvoLookAndFeelDeletedAtShutdown& ownLook (juce::Component& component)
{
    auto* look = new DruvoLookAndFeelDeletedAtShutdown();
    component.setLookAndFeel (look);
    return *look;
}

skarn::ImageMap cutStrip (const juce::Image& strip, int fw, int fh, int firstSlot)
{
    skarn::ImageMap frames;
    if (strip.isNull() || fw < 1 || fh < 1 || strip.getWidth() != fw)
        return frames;
    for (int i = 0; i < DruvoLookAndFeel::maxStripFrames && (i + 1) * fh <= strip.getHeight(); ++i)
        frames.set (firstSlot + i, strip.getClippedImage ({ 0, i * fh, fw, fh })); // shares the strip's pixels
    return frames;
}

double knobTurn (const DruvoLookAndFeel& look)
{
    int n = 64;
    while (n > 0 && ! look.getImages().contains (DruvoLookAndFeel::firstStripSlot + n))
        --n;
    return juce::MathConstants<double>::twoPi * n / (n + 1);
}
}
