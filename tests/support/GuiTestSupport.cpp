#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tandro::test
{
namespace
{
std::mutex pointerLockMutex;
int pointerLockCount = 0;
int pointerLockFile = -1;

juce::String pointerLockPath()
{
    const char* display = std::getenv ("DISPLAY");
    const auto name = juce::String (display != nullptr ? display : "none").retainCharacters ("0123456789.");
    return "/tmp/tandro-test-pointer-" + name + ".lock";
}
} // namespace

PointerLock::PointerLock()
{
    const std::lock_guard<std::mutex> lock (pointerLockMutex);
    if (pointerLockCount++ > 0)
        return;
    pointerLockFile = ::open (pointerLockPath().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (pointerLockFile < 0)
        return; // without the file, tests run as they did before: unguarded
    while (::flock (pointerLockFile, LOCK_EX) != 0 && errno == EINTR)
    {
    }
}

PointerLock::~PointerLock()
{
    const std::lock_guard<std::mutex> lock (pointerLockMutex);
    if (--pointerLockCount > 0 || pointerLockFile < 0)
        return;
    ::flock (pointerLockFile, LOCK_UN);
    ::close (pointerLockFile);
    pointerLockFile = -1;
}

TestWindow::TestWindow (juce::Component& content, juce::Colour background)
{
    holder.setOpaque (false);
    holder.setSize (content.getWidth(), content.getHeight());
    holder.addAndMakeVisible (content);
    content.setTopLeftPosition (0, 0);
    juce::ignoreUnused (background);
    // Test programs running in parallel share one display: each puts its
    // windows somewhere else so that they rarely overlap.
    const int slot = (int) (::getpid() % 48);
    holder.setTopLeftPosition (20 + (slot % 6) * 200, 20 + (slot / 6) * 120);
    holder.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    holder.setVisible (true);
}

TestWindow::~TestWindow()
{
    holder.removeFromDesktop();
    holder.removeAllChildren();
}

juce::ComponentPeer& TestWindow::getPeer() const
{
    return *holder.getPeer();
}

bool giveKeyboardFocus (juce::Component& component, int timeoutMs)
{
    return runMessageLoopUntil ([&] {
        if (auto* peer = component.getPeer(); peer != nullptr && ! peer->isFocused())
            peer->grabFocus();
        if (! component.hasKeyboardFocus (true))
            component.grabKeyboardFocus();
        return component.hasKeyboardFocus (true);
    },
                                timeoutMs);
}

::testing::AssertionResult pressMovesFocus (juce::Component& from, const juce::KeyPress& key, juce::Component& to, int timeoutMs)
{
    bool taken = true;
    const bool reached = runMessageLoopUntil ([&] {
        if (! giveKeyboardFocus (from, timeoutMs))
            return false;
        taken = from.keyPressed (key);
        return ! taken || to.hasKeyboardFocus (false);
    },
                                              timeoutMs);
    if (! taken)
        return ::testing::AssertionFailure() << "\"" << from.getName() << "\" did not take " << key.getTextDescription();
    if (! reached)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return ::testing::AssertionFailure() << key.getTextDescription() << " in \"" << from.getName() << "\" left the focus on "
                                             << (focused != nullptr ? "\"" + focused->getName() + "\"" : juce::String ("nobody"));
    }
    return ::testing::AssertionSuccess();
}

PeerInput::PeerInput (juce::Component& t) : target (t), time (juce::Time::currentTimeMillis()) {}

juce::Point<float> PeerInput::toPeer (juce::Point<int> position) const
{
    auto* top = target.getTopLevelComponent();
    return top->getLocalPoint (&target, position).toFloat();
}

void PeerInput::send (juce::Point<int> position, juce::ModifierKeys mods)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
    {
        ADD_FAILURE() << "the component is not on the desktop";
        return;
    }
    time += 20;
    // The framework asks the system where the pointer is (for hover tests such
    // as isMouseOver), so the pointer is moved there too.
    juce::Desktop::setMousePosition (target.localPointToGlobal (position));
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toPeer (position), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void PeerInput::move (juce::Point<int> position) { send (position, {}); }

void PeerInput::press (juce::Point<int> position, juce::ModifierKeys buttons) { send (position, buttons); }

void PeerInput::release (juce::Point<int> position) { send (position, {}); }

void PeerInput::click (juce::Point<int> position, juce::ModifierKeys buttons)
{
    move (position);
    press (position, buttons);
    release (position);
}

void PeerInput::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    move (from);
    press (from);
    for (int i = 1; i <= steps; ++i)
        send (from + (to - from) * i / steps, juce::ModifierKeys::leftButtonModifier);
    release (to);
}

void PeerInput::wheel (juce::Point<int> position, float deltaY, float deltaX)
{
    move (position);
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    time += 20;
    juce::Desktop::setMousePosition (target.localPointToGlobal (position));
    target.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, toPeer (position), time, details);
}

bool PeerInput::key (const juce::KeyPress& keyPress)
{
    return target.getPeer()->handleKeyPress (keyPress);
}

void PeerInput::leave()
{
    auto* top = target.getTopLevelComponent();
    send (target.getLocalPoint (top, juce::Point<int> (-1000, -1000)), {});
}

juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

int countPixelsOf (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

const char* snapshotDirectoryPath() noexcept; // written by the build

juce::File snapshotFolder()
{
    return juce::File (juce::String::fromUTF8 (snapshotDirectoryPath()));
}

juce::File saveSnapshot (const juce::Image& image, const juce::String& suffix)
{
    juce::String name ("snapshot");
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = juce::String (info->test_suite_name()) + "." + info->name();
    if (suffix.isNotEmpty())
        name << "-" << suffix;
    name = juce::File::createLegalFileName (name.replaceCharacter ('/', '_'));

    auto folder = snapshotFolder();
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || image.isNull() || ! png.writeImageToStream (image, out))
        ADD_FAILURE() << "could not write " << file.getFullPathName();
    return file;
}

juce::File saveSnapshot (juce::Component& component, const juce::String& suffix)
{
    return saveSnapshot (paintToImage (component), suffix);
}
}
