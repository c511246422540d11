#pragma once

// The parts of an About box: invisible and picture web links, an update check
// that shows its own answer, a scrolling credits text, the content that holds
// them at fixed places, and the borderless window around it, which goes away
// on a key or a press anywhere but on its buttons.

#include <druvo/widgets/druvo_DigitalClock.h>
#include <druvo/widgets/druvo_ExtendedComponent.h>

#include <maquillage/maquillage_ScrollingText.h>
#include <program/program_UpdateCheck.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace druvo
{
class HyperlinkComponent;

class HyperlinkComponentListener
{
public:
    virtual ~HyperlinkComponentListener() = default;
    /** After the link was opened (or found not to be a web address). */
    virtual void hyperlinkClicked (HyperlinkComponent& link) = 0;
};

/** An invisible area that opens its web address: on a double click, or on a
    click once setSingleClick is on. Only http and https addresses are opened,
    each as the one argument of "xdg-open" (no shell sees it). */
class HyperlinkComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    HyperlinkComponent (const juce::URL& url, bool showUrlInTooltip);
    ~HyperlinkComponent() override;

    void addListener (HyperlinkComponentListener* listener);
    void removeListener (HyperlinkComponentListener* listener);
    void setSingleClick (bool on) noexcept { singleClick = on; }
    bool isSingleClick() const noexcept { return singleClick; }
    const juce::URL& getUrl() const noexcept { return url; }

    /** With the URL in the tooltip: "Click to go to " or "Double click to go
        to " and the address without its parameters. */
    juce::String getTooltip() override;

    /** Opens the address when it is a web address, then tells the listeners. */
    void openLink();

    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** How an address is opened; the default starts "xdg-open" with it. An
        empty function restores the default. For tests. */
    using LinkOpener = std::function<bool (const juce::URL&)>;
    static void setLinkOpener (LinkOpener opener);

private:
    juce::URL url;
    bool singleClick = false;
    bool showUrlInTooltip;
    juce::ListenerList<HyperlinkComponentListener> listeners;
};

/** A web link drawn as a picture with a text, darkened under the mouse and
    more while pressed; a click opens it. */
class ImageHyperlinkComponent : public HyperlinkComponent, private juce::Button::Listener
{
public:
    ImageHyperlinkComponent (const juce::URL& url, const juce::Image& picture, const juce::String& text,
                             juce::Colour colour, bool stretched);
    ~ImageHyperlinkComponent() override;

    juce::DrawableButton& getButton() noexcept { return button; }
    void resized() override;

private:
    void buttonClicked (juce::Button*) override { openLink(); }

    juce::DrawableButton button;
    std::unique_ptr<juce::Drawable> normal, over, down;
};

/** Asks the update server, while it shows, whether a newer version exists,
    and shows the answer: "I'm up to date!", a link to the newer version, or
    that there is no connection. The request runs on its own thread; hiding
    the component cancels it. */
class UpdateCheckerComponent : public juce::Component, private juce::Thread, private juce::AsyncUpdater
{
public:
    UpdateCheckerComponent();
    ~UpdateCheckerComponent() override;

    void setRequest (const juce::String& applicationId, const juce::String& version);
    const juce::String& getApplicationId() const noexcept { return applicationId; }
    const juce::String& getVersion() const noexcept { return version; }

    /** The address to ask; empty (the default): the program's setting
        "updateCheckUrl" at the moment the check starts. */
    void setEndpoint (const juce::String& address) { endpoint = address; }

    /** The picture of the update link: taken only when the program has an
        update application id and no picture was set before. */
    void setLinkImage (const juce::Image& picture);
    const juce::Image& getLinkImage() const noexcept { return linkImage; }

    bool isBusy() const noexcept { return busy; }
    juce::Label& getLabel() noexcept { return label; }
    /** How tall it wants to be at a width: its answer's text measured at its
        font and wrapped there (the link's picture, the progress bar while
        busy). At most `maximum` (but for the link's picture, which keeps its
        size): a text that is taller at the usual font is set smaller, down
        to 8 points. Call it before laying it out. */
    int fitHeight (int width, int maximum);
    /** Called when the answer shown changed, so that the parent lays it out again. */
    std::function<void()> onAnswerShown;
    ImageHyperlinkComponent* getLink() const noexcept { return link.get(); }
    const program::UpdateAnswer& getResult() const noexcept { return shownResult; }
    /** How many checks this component started. */
    int getNumRequests() const noexcept { return requests; }

    /** Starts a check when the component came to show, stops a running one
        when it no longer shows. Its window calls it when it is shown or
        hidden (a child hears nothing of that by itself). */
    void showingChanged();

    void resized() override;
    void visibilityChanged() override { showingChanged(); }
    void parentHierarchyChanged() override { showingChanged(); }

private:
    void run() override;
    void handleAsyncUpdate() override;
    void startCheck();
    void stopCheck();

    juce::String applicationId, version, endpoint;
    program::UpdateAnswer shownResult;
    double progress = -1.0;
    juce::ProgressBar progressBar { progress };
    juce::Label label;
    std::unique_ptr<ImageHyperlinkComponent> link;
    juce::Image linkImage;
    bool busy = false;
    int requests = 0;

    // Shared with the request thread.
    juce::CriticalSection lock;
    program::UpdateRequest request;
    program::UpdateAnswer result;
    std::unique_ptr<program::UpdateCheck> check;
};

/** A centred text that scrolls upwards when it is taller than the component:
    endlessly (mode 0) or up and down again (mode 1), at `speed` pixels per
    second, driven by the display refresh. */
class Credits : public ExtendedComponent<juce::Component>
{
public:
    Credits (const juce::String& text, juce::Colour textColour);
    ~Credits() override;

    void setMode (int newMode) noexcept { mode = newMode; }
    int getMode() const noexcept { return mode; }
    void setSpeed (double pixelsPerSecond);
    double getSpeed() const noexcept { return speed; }
    int getMargin() const noexcept { return margin; }

    int getOffset() const noexcept { return offset; }
    int getTextHeight() const noexcept;
    bool needsScrolling() const noexcept;
    /** Where the text (its first copy) lies, in this component. */
    juce::Rectangle<int> getTextBounds() const { return copies[0].getBounds(); }
    bool isSecondCopyShown() const { return copies[1].isVisible(); }

    /** The display clock's time in ms (the refresh manager's, else the
        last refresh's). Tests give their own. */
    void setClock (std::function<double()> clockToUse) { clock = std::move (clockToUse); }

    void refresh (double elapsedMilliseconds) override;
    void resized() override;

private:
    double now() const;
    void applySpeed();
    void placeCopies();

    RenderedText copies[2];
    int margin = 4;
    double speed = 20.0;
    int mode = 0;
    int offset = 0;
    double lastTime = 0.0;
    double pauseTime = 0.0;
    ScrollingText phase;
    std::function<double()> clock;
};

/** The content of an About box: the version label, the program's update
    check, an optional plug-in update check, the credits and the picture
    links and labels at the places they were given. */
class AboutComponent : public juce::Component
{
public:
    AboutComponent (const juce::String& creditsText, juce::Rectangle<int> creditsArea,
                    const juce::String& versionLabelText, juce::Colour colour);
    ~AboutComponent() override;

    void addLabel (const juce::String& text, juce::Rectangle<int> area);
    void addImageLink (const juce::URL& url, const juce::Image& picture, const juce::String& text,
                       juce::Rectangle<int> area);
    void addPluginUpdateCheck (const juce::String& applicationId, const juce::String& version,
                               juce::Rectangle<int> area);
    /** Shows the program's update check under the version line; the
        constructor does it when the program has an update id. */
    void setProgramUpdateCheck (const juce::String& applicationId, const juce::String& version);

    /** Where the version line and the update answer stack, top down, each as
        tall as its text at its font, wrapped at the area's width; no text is
        drawn beyond it (a background's own title lies outside it). Empty (the
        default): the width, from the top to just above the credits. */
    void setTextArea (juce::Rectangle<int> area);
    juce::Rectangle<int> getTextArea() const;

    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    UpdateCheckerComponent& getUpdateChecker() noexcept { return updateChecker; }
    UpdateCheckerComponent& getPluginUpdateChecker() noexcept { return pluginUpdateChecker; }
    Credits& getCredits() noexcept { return *credits; }
    int getNumImageLinks() const noexcept { return (int) links.size(); }
    ImageHyperlinkComponent& getImageLink (int index) { return *links[(size_t) index].first; }
    juce::Label* findLabel (const juce::String& text) const;

    /** Its window was shown or hidden: the update checks start or stop. */
    void windowShowingChanged();

    void resized() override;

private:
    juce::Colour colour;
    juce::Label versionLabel;
    bool hasProgramCheck = false;
    UpdateCheckerComponent updateChecker;
    UpdateCheckerComponent pluginUpdateChecker;
    juce::Rectangle<int> pluginCheckArea;
    juce::Rectangle<int> textArea;
    std::unique_ptr<Credits> credits;
    juce::Rectangle<int> creditsArea;
    std::vector<std::pair<std::unique_ptr<ImageHyperlinkComponent>, juce::Rectangle<int>>> links;
    std::vector<std::pair<std::unique_ptr<juce::Label>, juce::Rectangle<int>>> labels;
};

/** The borderless About window: the picture (or a dark gradient in a light
    grey frame) behind the content. It is not put on the desktop here; once
    registered as a global mouse listener, a press anywhere but on one of its
    buttons hides it, as do escape and return. */
class AboutWindow : public juce::TopLevelWindow, public juce::DeletedAtShutdown
{
public:
    /** Takes the content: an AboutComponent, or a component that holds one. */
    AboutWindow (juce::Component* content, const juce::Image& background);
    ~AboutWindow() override;

    juce::Component& getContent() noexcept { return *content; }
    /** The AboutComponent inside the content (null when there is none). */
    AboutComponent* getAboutComponent() const noexcept { return about; }
    const juce::Image& getBackground() const noexcept { return background; }

    /** Hides the window (leaving a modal state it is in). */
    void hide();

    /** The style its program puts it on the desktop with (0x802): a
        temporary window, painted synchronously where the platform asks. */
    int getDesktopWindowStyleFlags() const override { return desktopStyle; }
    static constexpr int desktopStyle = juce::ComponentPeer::windowIsTemporary
                                        | juce::ComponentPeer::windowRequiresSynchronousCoreGraphicsRendering;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void inputAttemptWhenModal() override;

private:
    std::unique_ptr<juce::Component> content;
    AboutComponent* about = nullptr;
    juce::Image background;
};
}
