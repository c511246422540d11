#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_LayoutDebugWindow.h>

#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace maquillage;

namespace
{
/** A manager laying out in a window beside its debug window. */
struct DebugFixture
{
    DebugFixture() : window (640, 360) { manager.initialise (&window, nullptr, 0, 0, true, false); }

    int load (std::map<juce::String, juce::String> files)
    {
        return manager.loadApplication (new test::MemorySkinSource (std::move (files)), true, false, true);
    }

    LayoutDebugWindow& debug() { return *manager.getDebugWindow(); }

    StyleSourceOptionComponent* row (juce::ListBox& list, int n)
    {
        return dynamic_cast<StyleSourceOptionComponent*> (list.getComponentForRowNumber (n));
    }

    test::TestWindow window;
    LayoutManager manager;
};

const juce::String styledSkin = "<application><head><style source='styles/off.xml'/><style><inline width='33'/></style>"
                                "</head><body><block id='a' class='fromOff'/><block id='b' class='inline'/>"
                                "<block source='parts/part.xml'/></body></application>";
const std::map<juce::String, juce::String> styledFiles = {
    { "application.xml", styledSkin },
    { "styles/off.xml", "<application><head><style><fromOff width='11'/></style></head></application>" },
    { "parts/part.xml", "<part><body><block id='fromPart'/></body></part>" },
};
}

TEST (LayoutDebugWindow, ExistsOnlyWhileTheManagerIsInitialisedWithIt)
{
    test::TestWindow window;
    LayoutManager manager;
    manager.initialise (&window, nullptr, 0, 0, false, false);
    EXPECT_EQ (manager.getDebugWindow(), nullptr);

    manager.initialise (&window, nullptr, 0, 0, true, false);
    ASSERT_NE (manager.getDebugWindow(), nullptr);
    auto* own = manager.getDebugWindow()->getWindow();
    ASSERT_NE (own, nullptr);
    EXPECT_TRUE (own->isOnDesktop());
    EXPECT_EQ (own->getName(), "");
    // Its layout is the engine's built-in one, with the window's own parts in it.
    auto& layout = manager.getDebugWindow()->getOwnLayoutManager();
    auto* body = layout.getMainComponent();
    ASSERT_NE (body, nullptr);
    EXPECT_EQ (body->getWidth(), 850);
    EXPECT_EQ (body->getHeight(), 700);
    auto& tabs = manager.getDebugWindow()->getTabs();
    EXPECT_EQ (tabs.getName(), "tabs");
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "structure", "style", "watch" }));
    EXPECT_TRUE (tabs.isShowing());
    EXPECT_EQ (tabs.getWidth(), 255);
    EXPECT_TRUE (manager.getDebugWindow()->getReloadLayoutButton().isShowing());
    EXPECT_GT (manager.getDebugWindow()->getReloadLayoutButton().getWidth(), 0);
    EXPECT_TRUE (manager.getDebugWindow()->getEditor().isShowing());
    EXPECT_TRUE (manager.getDebugWindow()->getDocument().getAllContent().contains ("maquillage"));

    manager.initialise (&window, nullptr, 0, 0, false, false);
    EXPECT_EQ (manager.getDebugWindow(), nullptr);
}

TEST (LayoutDebugWindow, ListsTheLoadedDocumentsAndStyleSourcesOnceALayoutLoaded)
{
    DebugFixture f;
    auto& debug = f.debug();
    EXPECT_EQ (debug.getStructureList().getModel()->getNumRows(), 0);
    EXPECT_EQ (debug.getStyleList().getModel()->getNumRows(), 0);

    ASSERT_EQ (f.load (styledFiles), 0);
    EXPECT_EQ (f.window.getName(), "640x360");

    auto& structure = debug.getStructureList();
    ASSERT_EQ (structure.getModel()->getNumRows(), 2);
    tandro::test::runPendingMessages();
    structure.setSize (300, 200);
    structure.updateContent();
    auto* root = f.row (structure, 0);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getKey(), "");
    EXPECT_EQ (root->getTitle(), "[root]");
    EXPECT_TRUE (root->getToggle().getToggleState());
    EXPECT_EQ (root->getHeight(), 20);
    EXPECT_EQ (root->getToggle().getBounds(), juce::Rectangle<int> (root->getWidth() - 100, 1, 100, 18));
    ASSERT_NE (f.row (structure, 1), nullptr);
    EXPECT_EQ (f.row (structure, 1)->getTitle(), "parts/part.xml");

    auto& style = debug.getStyleList();
    style.setSize (300, 200);
    style.updateContent();
    ASSERT_EQ (style.getModel()->getNumRows(), 2);
    EXPECT_EQ (f.row (style, 0)->getTitle(), "[root]");
    EXPECT_EQ (f.row (style, 1)->getTitle(), "styles/off.xml");

    // A row paints its title left of its toggle, a grey line below.
    auto image = tandro::test::paintToImage (*root);
    EXPECT_EQ (image.getPixelAt (2, 5), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (2, 19), juce::Colour (0xffd3d3d3));
}

TEST (LayoutDebugWindow, AClickedRowShowsThatDocumentsText)
{
    DebugFixture f;
    ASSERT_EQ (f.load (styledFiles), 0);
    auto& debug = f.debug();

    const struct
    {
        const char* key;
        juce::String text;
    } cases[] = { { "", styledSkin }, { "parts/part.xml", styledFiles.at ("parts/part.xml") }, { "missing.xml", {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        debug.sourceClicked (c.key);
        EXPECT_EQ (debug.getDocument().getAllContent(), c.text);
    }

    // Through the row: a mouse release on it.
    auto& structure = debug.getStructureList();
    structure.setSize (300, 200);
    structure.updateContent();
    auto* root = f.row (structure, 0);
    ASSERT_NE (root, nullptr);
    debug.getDocument().replaceAllContent ("other");
    root->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, root, root, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
                                     1, false));
    EXPECT_EQ (debug.getDocument().getAllContent(), styledSkin);
}

TEST (LayoutDebugWindow, AStyleSourceSwitchedOffReloadsTheStyleWithoutIt)
{
    DebugFixture f;
    ASSERT_EQ (f.load (styledFiles), 0);
    ASSERT_EQ (f.manager.findComponentById ("a")->getDescribedStyle().width.get().value, 11);

    auto& style = f.debug().getStyleList();
    style.setSize (300, 200);
    style.updateContent();
    auto* off = f.row (style, 1);
    ASSERT_NE (off, nullptr);
    ASSERT_EQ (off->getKey(), "styles/off.xml");
    off->getToggle().setToggleState (false, juce::sendNotificationSync);

    EXPECT_FALSE (f.manager.getStyleSheet().isSourceEnabled ("styles/off.xml"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil (
        [&] { return ! f.manager.findComponentById ("a")->getDescribedStyle().width.isSet(); }));
    EXPECT_EQ (f.manager.findComponentById ("b")->getDescribedStyle().width.get().value, 33);

    // Back on: the class is there again.
    style.updateContent();
    auto* again = f.row (style, 1);
    ASSERT_NE (again, nullptr);
    EXPECT_FALSE (again->getToggle().getToggleState());
    again->getToggle().setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil (
        [&] { return f.manager.findComponentById ("a")->getDescribedStyle().width.isSet(); }));
}

TEST (LayoutDebugWindow, TheReloadButtonsRunTheManagersCommandsThroughTheWindowsCommandManager)
{
    DebugFixture f;
    ASSERT_EQ (f.load (styledFiles), 0);

    struct Recorder : juce::ApplicationCommandManagerListener
    {
        void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override
        {
            ids.add (info.commandID);
        }
        void applicationCommandListChanged() override {}
        juce::Array<int> ids;
    } recorder;
    juce::ApplicationCommandManager commands;
    commands.setFirstCommandTarget (&f.manager);
    commands.registerAllCommandsForTarget (&f.manager);
    commands.addListener (&recorder);
    f.manager.setCommandManager (&commands);

    auto& debug = f.debug();
    debug.getReloadLayoutAndStyleButton().triggerClick();
    debug.getReloadLayoutButton().triggerClick();
    debug.getReloadStyleButton().triggerClick();
    debug.getDebugModeToggle().setToggleState (true, juce::sendNotificationSync);
    debug.getDebugModeToggle().setToggleState (false, juce::sendNotificationSync);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return recorder.ids.size() == 5; }));
    // The buttons' clicks come as messages, the toggle's at once.
    recorder.ids.sort();
    EXPECT_EQ (recorder.ids, juce::Array<int> ({ 8193, 8194, 8195, 8197, 8198 }));
    tandro::test::runPendingMessages();
    EXPECT_NE (f.manager.findComponentById ("a"), nullptr);
    EXPECT_EQ (f.manager.getState(), 0);
    f.manager.setCommandManager (nullptr);
    commands.removeListener (&recorder);
}

TEST (LayoutDebugWindow, ADocumentThatDoesNotParseLeavesTheListsAndNamesTheError)
{
    DebugFixture f;
    ASSERT_EQ (f.load (styledFiles), 0);
    EXPECT_EQ (f.load ({ { "application.xml", "<application>\n<body>\n</application>" } }), 3);
    EXPECT_TRUE (f.manager.getLastError().startsWith ("application.xml:"));
    f.debug().sourceClicked ({});
    EXPECT_EQ (f.debug().getDocument().getAllContent(), "<application>\n<body>\n</application>");
}

TEST (XmlCodeTokeniser, ColoursASmallDocumentAsTheCppTokeniserSplitsIt)
{
    XmlCodeTokeniser tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    const struct
    {
        const char* name;
        juce::uint32 colour;
    } colours[] = { { "Error", 0xffcc0000 },          { "Comment", 0xff00aa00 },      { "C++ keyword", 0xff0000cc },
                    { "Identifier", 0xff000000 },     { "Integer literal", 0xff880000 }, { "Float literal", 0xff885500 },
                    { "String literal", 0xff990099 }, { "Operator", 0xff225500 },     { "Bracket", 0xff000055 },
                    { "Punctuation", 0xff004400 },    { "Preprocessor line", 0xff660000 } };
    ASSERT_EQ (scheme.types.size(), 11);
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE (colours[i].name);
        EXPECT_EQ (scheme.types[i].name, colours[i].name);
        EXPECT_EQ (scheme.types[i].colour, juce::Colour (colours[i].colour));
    }

    juce::CodeDocument document;
    document.replaceAllContent ("<block id=\"a\" width='12'/> /* note */");
    juce::CodeDocument::Iterator it (document);
    juce::CPlusPlusCodeTokeniser reference;
    juce::CodeDocument::Iterator referenceIt (document);
    juce::Array<int> tokens;
    while (! it.isEOF())
    {
        const auto token = tokeniser.readNextToken (it);
        EXPECT_EQ (token, reference.readNextToken (referenceIt));
        tokens.add (token);
    }
    using T = juce::CPlusPlusCodeTokeniser::TokenType;
    EXPECT_TRUE (tokens.contains (T::tokenType_operator));
    EXPECT_TRUE (tokens.contains (T::tokenType_identifier));
    EXPECT_TRUE (tokens.contains (T::tokenType_string));
    EXPECT_TRUE (tokens.contains (T::tokenType_comment));
}

TEST (LayoutDebugWindow, TheBodyProxyHoldsTheBodyAndShowsTheOverlayWhileTracking)
{
    DebugFixture f;
    ASSERT_EQ (f.load (styledFiles), 0);
    auto* proxy = f.manager.getDebugBodyProxy();
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (proxy->getBody(), f.manager.getMainComponent());
    EXPECT_EQ (f.manager.getMainComponent()->getParentComponent(), proxy);
    EXPECT_EQ (proxy->getParentComponent(), &f.window);
    EXPECT_FALSE (proxy->getOverlay().isVisible());

    f.manager.invoke (juce::ApplicationCommandTarget::InvocationInfo (LayoutManager::enableDebugTrackingCommand), false);
    EXPECT_TRUE (proxy->isTracking());
    EXPECT_TRUE (proxy->getOverlay().isVisible());
    EXPECT_EQ (proxy->getOverlay().getBounds(), proxy->getLocalBounds());
    f.manager.invoke (juce::ApplicationCommandTarget::InvocationInfo (LayoutManager::disableDebugTrackingCommand), false);
    EXPECT_FALSE (proxy->getOverlay().isVisible());

    // A new body takes the old one's place; without the debug window the body is in the window again.
    ASSERT_EQ (f.load (styledFiles), 0);
    EXPECT_EQ (proxy->getBody(), f.manager.getMainComponent());
    f.manager.initialise (&f.window, nullptr, 0, 0, false, false);
    EXPECT_EQ (f.manager.getDebugBodyProxy(), nullptr);
    EXPECT_EQ (f.manager.getMainComponent()->getParentComponent(), &f.window);
}

TEST (DebugOverlayComponent, PicksTheDeepestVisibleComponentThroughTransforms)
{
    juce::Component root, back, front, hidden, inner;
    root.setBounds (0, 0, 200, 200);
    root.setVisible (true);
    back.setBounds (0, 0, 200, 200);
    front.setBounds (100, 0, 50, 50);
    // Moved 50 pixels down by its transform: it covers (100, 50) to (150, 100) of root.
    front.setTransform (juce::AffineTransform::translation (0.0f, 50.0f));
    inner.setBounds (10, 10, 10, 10);
    hidden.setBounds (0, 0, 200, 200);
    root.addAndMakeVisible (back);
    root.addAndMakeVisible (front);
    root.addChildComponent (hidden);
    front.addAndMakeVisible (inner);

    const struct
    {
        juce::Point<float> at;
        juce::Component* found;
    } cases[] = { { { 5.0f, 5.0f }, &back },       { { 120.0f, 20.0f }, &back }, { { 120.0f, 70.0f }, &front },
                  { { 115.0f, 65.0f }, &inner },   { { 250.0f, 5.0f }, nullptr }, { { -1.0f, 5.0f }, nullptr } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        EXPECT_EQ (DebugOverlayComponent::findDeepestAt (root, c.at), c.found);
    }
}

TEST (DebugOverlayComponent, APressPicksTheLayoutComponentOfTheContentUnderTheMouse)
{
    DebugFixture f;
    ASSERT_EQ (f.load ({ { "application.xml", test::application ("<box width='100' height='100' x='10' y='10'/>",
                                                                  "<button id='b' class='box'>b</button>") } }),
               0);
    auto* proxy = f.manager.getDebugBodyProxy();
    proxy->setTracking (true);
    auto& overlay = proxy->getOverlay();
    auto* button = f.manager.findComponentById ("b");
    ASSERT_NE (button, nullptr);
    ASSERT_NE (button->getContentComponent(), nullptr);

    auto event = [&] (juce::Point<int> at)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &overlay, &overlay, juce::Time::getCurrentTime(), at.toFloat(),
                                 juce::Time::getCurrentTime(), 1, false);
    };
    const auto centre = overlay.getLocalPoint (button, button->getLocalBounds().getCentre());
    overlay.mouseMove (event (centre));
    EXPECT_EQ (overlay.getHighlight(), overlay.getLocalArea (button->getContentComponent(),
                                                              button->getContentComponent()->getLocalBounds()));
    overlay.mouseDown (event (centre));
    EXPECT_EQ (f.debug().getPickedComponent(), button);

    // A part inside the button's content has no layout component as parent: nothing is picked.
    juce::Component part;
    button->getContentComponent()->addAndMakeVisible (part);
    part.setBounds (button->getContentComponent()->getLocalBounds());
    f.debug().setPickedComponent (nullptr);
    overlay.mouseDown (event (centre));
    EXPECT_EQ (f.debug().getPickedComponent(), nullptr);
}

namespace
{
struct QuitCounter final : juce::JUCEApplication
{
    const juce::String getApplicationName() override { return "debug window test"; }
    const juce::String getApplicationVersion() override { return "1"; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void systemRequestedQuit() override { ++quits; }
    int quits = 0;
};
}

TEST (LayoutDebugWindow, ClosingItsWindowAsksTheProgramToQuit)
{
    tandro::test::ScopedStandaloneProgram standalone;
    QuitCounter application;
    DebugFixture f;
    auto* window = dynamic_cast<juce::DocumentWindow*> (f.debug().getWindow());
    ASSERT_NE (window, nullptr);
    window->closeButtonPressed();
    EXPECT_EQ (application.quits, 1);
    EXPECT_NE (f.manager.getDebugWindow(), nullptr);
}
