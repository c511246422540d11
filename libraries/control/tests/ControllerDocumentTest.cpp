#include <control/control_ControllerFactory.h>
#include <control/control_ControllerList.h>
#include <control/control_KeyboardEvent.h>

#include "CaseTable.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace control;

namespace
{
juce::String documentText (const juce::String& version, const juce::String& id, const juce::String& kind = "keyboard",
                           const juce::String& icon = "<icon/>")
{
    return "<main>" + version + "<controller" + (kind.isEmpty() ? juce::String() : " kind=\"" + kind + "\"") + "><id ID=\"" + id
           + "\"/><properties Model=\"PC Desktop Keyboard\" Manufacturer=\"Generic\"/>" + icon
           + "<mappings><input-mappings><mapping control=\"x\"/></input-mappings><output-mappings/></mappings></controller></main>";
}

bool parses (const juce::String& text)
{
    XmlControllerDocument d (0);
    return d.parse (text);
}

juce::Image filled (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("controllers", "");
};

void writeDocument (const juce::File& file, int id, const char* kind)
{
    file.replaceWithText (documentText ("<version major=\"1\" minor=\"0\"/>", juce::String (id), kind));
}
} // namespace

TEST (ControllerDocument, VersionsRootsAndRequiredElements)
{
    struct Case { const char* what; juce::String text; bool ok; };
    const Case cases[] = {
        { "1.0", documentText ("<version major=\"1\" minor=\"0\"/>", "1"), true },
        { "1.7", documentText ("<version major=\"1\" minor=\"7\"/>", "1"), true },
        { "3.0", documentText ("<version major=\"3\" minor=\"0\"/>", "1"), true },
        { "no attributes", documentText ("<version/>", "1"), true },
        { "2.1", documentText ("<version major=\"2\" minor=\"1\"/>", "1"), false },
        { "no version", documentText ("", "1"), false },
        { "no icon", documentText ("<version/>", "1", "keyboard", ""), false },
        { "another root", "<mapping><version/></mapping>", false },
        { "not XML", "this is not a document", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (parses (c.text), c.ok) << c.what;
    }

    // A refused document keeps the empty skeleton, so a later save meets
    // every element.
    XmlControllerDocument refused (0);
    refused.setId (4);
    EXPECT_FALSE (refused.parse ("<main/>"));
    EXPECT_EQ (refused.getId(), 4);
    const auto temp = juce::File::createTempFile ("mappings");
    EXPECT_TRUE (refused.saveDocument (temp).wasOk());
    EXPECT_TRUE (parses (temp.loadFileAsString()));
    temp.deleteFile();
}

TEST (ControllerDocument, IdsAreReadModulo32BitsAndWrittenSigned)
{
    struct Case { const char* text; int id; };
    const Case cases[] = { { "2601205771", -1693761525 }, { "-1693761525", -1693761525 }, { "1773964988", 1773964988 },
                           { "4294967296", 0 }, { "7", 7 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        XmlControllerDocument d (0);
        ASSERT_TRUE (d.parse (documentText ("<version/>", c.text)));
        EXPECT_EQ (d.getId(), c.id);
    }
    XmlControllerDocument d (0);
    d.parse (documentText ("<version/>", "2601205771"));
    const auto temp = juce::File::createTempFile ("mappings");
    ASSERT_TRUE (d.saveDocument (temp).wasOk());
    const auto written = temp.loadFileAsString();
    EXPECT_TRUE (written.contains ("ID=\"-1693761525\""));
    EXPECT_TRUE (written.contains ("major=\"1\" minor=\"0\""));
    EXPECT_TRUE (written.contains ("kind=\"keyboard\""));
    temp.deleteFile();
    EXPECT_EQ (d.getDocumentTitle(), "PC Desktop Keyboard(Generic)");
}

TEST (ControllerDocument, KindsAndFailures)
{
    XmlControllerDocument missing (1);
    EXPECT_TRUE (missing.parse (documentText ("<version/>", "1", "")));
    EXPECT_EQ (missing.getKind(), 1); // keeps the kind it was made with
    EXPECT_FALSE (missing.hasChangedSinceSaved());

    XmlControllerDocument changed (1);
    EXPECT_TRUE (changed.parse (documentText ("<version/>", "1", "keyboard")));
    EXPECT_EQ (changed.getKind(), 0);
    EXPECT_TRUE (changed.hasChangedSinceSaved());

    XmlControllerDocument unknown (-1);
    EXPECT_TRUE (unknown.parse (documentText ("<version/>", "1", "midi")));
    EXPECT_EQ (unknown.getKind(), 1);

    const auto nowhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("none", ".mappings");
    EXPECT_EQ (unknown.loadDocument (nowhere).getErrorMessage(), "File does not exist.");
    const auto bad = juce::File::createTempFile ("mappings");
    bad.replaceWithText ("<main/>");
    EXPECT_EQ (unknown.loadDocument (bad).getErrorMessage(), "Loading Failed");

    // A file that cannot be read is never written over.
    {
        XmlControllerDocument bound (bad, 0);
        EXPECT_FALSE (bound.hasChangedSinceSaved());
    }
    EXPECT_EQ (bad.loadFileAsString(), "<main/>");
    bad.deleteFile();
}

TEST (ControllerDocument, AWritableDocumentSavesItselfASecondAfterAChange)
{
    const auto temp = juce::File::createTempFile ("mappings");
    temp.replaceWithText (documentText ("<version/>", "9", ""));
    XmlControllerDocument d (temp, 0);
    EXPECT_EQ (d.getId(), 9);
    EXPECT_FALSE (d.hasChangedSinceSaved());
    juce::XmlElement in ("input-mappings");
    in.createNewChildElement ("mapping")->setAttribute ("control", "edited");
    d.setInputMappings (in, true);
    EXPECT_TRUE (d.hasChangedSinceSaved());
    EXPECT_FALSE (temp.loadFileAsString().contains ("edited"));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! d.hasChangedSinceSaved(); }, 5000));
    EXPECT_TRUE (temp.loadFileAsString().contains ("edited"));
    temp.deleteFile();
}

TEST (ControllerDocument, ChangesThatKeepComingAreSavedWhileTheyCome)
{
    const auto temp = juce::File::createTempFile ("mappings");
    temp.replaceWithText (documentText ("<version/>", "9", ""));
    XmlControllerDocument d (temp, 0);
    // A change every 50 ms, as long as the file has none of them.
    int changes = 0;
    const auto change = [&] {
        juce::XmlElement in ("input-mappings");
        in.createNewChildElement ("mapping")->setAttribute ("control", "edited " + juce::String (++changes));
        d.setInputMappings (in, true);
    };
    change();
    auto last = juce::Time::getMillisecondCounterHiRes();
    const bool saved = tandro::test::runMessageLoopUntil ([&] {
        if (juce::Time::getMillisecondCounterHiRes() - last >= 50)
        {
            change();
            last = juce::Time::getMillisecondCounterHiRes();
        }
        return temp.loadFileAsString().contains ("edited");
    }, 20000);
    EXPECT_TRUE (saved) << changes << " changes, none saved";
    EXPECT_TRUE (d.hasChangedSinceSaved() || temp.loadFileAsString().contains ("edited " + juce::String (changes)));
    temp.deleteFile();
}

TEST (ControllerInfo, IconsAreMadeSixtyFourSquare)
{
    const auto red = juce::Colours::red, green = juce::Colours::green, blue = juce::Colours::blue;
    // 200 by 100: its central square, left red, right blue around a green middle.
    juce::Image wide (juce::Image::ARGB, 200, 100, true);
    wide.clear ({ 0, 0, 50, 100 }, red);
    wide.clear ({ 50, 0, 100, 100 }, green);
    wide.clear ({ 150, 0, 50, 100 }, blue);
    // 100 by 40: its central 64 columns (18 to 82), centred vertically.
    juce::Image strip (juce::Image::ARGB, 100, 40, true);
    strip.clear ({ 0, 0, 18, 40 }, red);
    strip.clear ({ 18, 0, 64, 40 }, green);
    strip.clear ({ 82, 0, 18, 40 }, blue);

    struct Probe { int x, y; juce::Colour colour; };
    struct Case { const char* what; juce::Image image; std::vector<Probe> probes; };
    const Case cases[] = {
        { "32 by 16 centred", filled (32, 16, green), { { 16, 24, green }, { 47, 39, green }, { 15, 24, {} }, { 16, 23, {} }, { 48, 39, {} } } },
        { "200 by 100 cut and scaled", wide, { { 1, 32, green }, { 62, 32, green } } },
        { "100 by 40 cropped", strip, { { 0, 12, green }, { 63, 51, green }, { 10, 11, {} }, { 10, 52, {} } } },
        { "40 by 100 cropped", filled (40, 100, green), { { 12, 0, green }, { 51, 63, green }, { 11, 10, {} } } },
        { "64 by 64 kept", filled (64, 64, blue), { { 0, 0, blue }, { 63, 63, blue } } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ControllerInfo info;
        info.setIcon (c.image);
        const auto icon = info.getIcon();
        ASSERT_EQ (icon.getWidth(), 64) << c.what;
        ASSERT_EQ (icon.getHeight(), 64);
        for (const auto& p : c.probes)
            EXPECT_EQ (icon.getPixelAt (p.x, p.y).getARGB(), p.colour.getARGB()) << c.what << " at " << p.x << "," << p.y;
    }
    ControllerInfo info;
    info.setIcon ({});
    EXPECT_FALSE (info.getIcon().isValid());
    info.fillDefaults();
    EXPECT_EQ (info.getProperty (ControllerInfo::version), "0.0");
    EXPECT_EQ (info.getProperty (ControllerInfo::hiRes), "off");
    EXPECT_EQ (info.getProperty (ControllerInfo::pcDevice), "");
    EXPECT_EQ (ControllerInfo::getNumProperties (true), 4);
}

TEST (ControllerDocument, IconsTravelAsMemoryBlockText)
{
    struct Case { std::vector<juce::uint8> bytes; const char* text; };
    const Case cases[] = { { {}, "0." }, { { 0x01 }, "1.A." }, { { 0xFF }, "1.+C" }, { { 0x00, 0x00, 0x00 }, "3....." } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const juce::MemoryBlock block (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (XmlControllerDocument::encodeBase64 (block), c.text);
        juce::MemoryBlock back;
        EXPECT_TRUE (XmlControllerDocument::decodeBase64 (c.text, back));
        EXPECT_EQ (back, block);
    }
    juce::MemoryBlock kept ("keep", 4);
    EXPECT_FALSE (XmlControllerDocument::decodeBase64 ("", kept));
    EXPECT_FALSE (XmlControllerDocument::decodeBase64 ("no size", kept));
    // A size the text cannot hold asks for no memory.
    for (auto* damaged : { "-1.AAAA", "-2147483648.A", "4294967296.AA", "999999.AAAA", "1x.AA" })
        EXPECT_FALSE (XmlControllerDocument::decodeBase64 (damaged, kept)) << damaged;
    EXPECT_EQ (kept, juce::MemoryBlock ("keep", 4));

    // A damaged picture is no icon.
    const juce::uint8 brokenPng[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 0, 0, 8, 0, 0, 0, 8, 8, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'D', 'A', 'T' };
    EXPECT_FALSE (ControllerInfo::readPngIcon (brokenPng, sizeof (brokenPng)).isValid());
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (filled (8, 4, juce::Colours::red), png);
    const auto read = ControllerInfo::readPngIcon (png.getData(), png.getDataSize());
    ASSERT_TRUE (read.isValid());
    EXPECT_EQ (read.getWidth(), 8);
    EXPECT_EQ (read.getPixelAt (3, 2), juce::Colours::red);
    EXPECT_EQ (kept, juce::MemoryBlock ("keep", 4));

    // Undecodable data leaves the icon as it was.
    XmlControllerDocument d (0);
    EXPECT_TRUE (d.parse (documentText ("<version/>", "1", "keyboard", "<icon Data=\"not base-64\"/>")));
    EXPECT_FALSE (d.getControllerInfo()->getIcon().isValid());
    d.getControllerInfo()->setIcon (filled (64, 64, juce::Colours::red));
    const auto temp = juce::File::createTempFile ("mappings");
    ASSERT_TRUE (d.saveDocument (temp).wasOk());
    XmlControllerDocument back (0);
    ASSERT_TRUE (back.loadDocument (temp).wasOk());
    EXPECT_EQ (back.getControllerInfo()->getIcon().getPixelAt (5, 5).getARGB(), juce::Colours::red.getARGB());
    temp.deleteFile();
}

TEST (ControllerList, NextFreeIdsAndRenumbering)
{
    struct Case { std::vector<juce::uint32> ids; juce::uint32 next; };
    const Case cases[] = { { { 1, 5, 3 }, 6 }, { { 3, 9, 0xFFFFFFFFu }, 4 }, { { 0xFFFFFFFFu, 0xFFFFFFFEu }, 0 },
                           { { 4, 0xFFFFFFFFu }, 5 }, { { 0x80000000u }, 0x80000001u } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ControllerList list;
        for (const auto id : c.ids)
        {
            core::Ref<Controller> controller (new CustomController (0));
            controller->getDocument()->setId ((int) id);
            list.addController (controller, false, false, false);
        }
        EXPECT_EQ ((juce::uint32) list.nextFreeId(), c.next);
    }

    ControllerList list;
    struct Counter : ControllerListBaseListener
    {
        void listChanged (ControllerListBase*) override { ++count; }
        int count = 0;
    } counter;
    list.addListener (&counter);
    core::Ref<Controller> a (new CustomController (0)), b (new CustomController (0)), hidden (new CustomController (0));
    a->getDocument()->setId (7);
    b->getDocument()->setId (7);
    hidden->getDocument()->setId (40);
    list.addController (a, false, true, false);
    list.addController (b, false, true, false);
    list.addController (hidden, true, true, false);
    EXPECT_EQ (b->getId(), 8);
    EXPECT_EQ (list.findById (40), hidden);
    EXPECT_EQ (list.makeIdUnique (40), 40); // the secondary list is not looked at
    EXPECT_EQ (list.getNumControllers (false), 2);
    EXPECT_EQ (list.getNumControllers (true), 3);
    EXPECT_EQ (list.indexOf (hidden), 2);
    EXPECT_EQ (list.getController (3), nullptr);
    EXPECT_EQ (list.getController (-1), nullptr);
    const int before = counter.count;
    list.removeController (core::Ref<Controller> (new CustomController (0)));
    EXPECT_EQ (counter.count, before + 1);
    EXPECT_EQ (list.getNumControllers (true), 3);
    list.removeListener (&counter);
}

TEST (ControllerFactory, FoldersNewControllersAndImports)
{
    TempFolder data;
    auto* factory = ControllerFactory::getInstance();
    ASSERT_NE (factory, nullptr);
    factory->initialise (data.folder);
    const auto keyboard = data.folder.getChildFile ("Controllers/Keyboard");
    ASSERT_TRUE (keyboard.isDirectory());
    ASSERT_TRUE (data.folder.getChildFile ("Controllers/Midi").isDirectory());
    EXPECT_EQ (factory->getFileFor (0, -5).getFileName(), "-5.mappings");

    // Two documents with one id, a MIDI document and a file that is none.
    writeDocument (keyboard.getChildFile ("a.mappings"), 12, "keyboard");
    writeDocument (keyboard.getChildFile ("b.mappings.xml"), 12, "keyboard");
    writeDocument (keyboard.getChildFile ("c.mappings"), 13, "midi");
    keyboard.getChildFile ("d.mappings").replaceWithText ("not XML");
    ControllerList list;
    factory->setList (0, &list);
    EXPECT_EQ (factory->importControllers (0, &list), juce::Array<juce::File> { keyboard.getChildFile ("d.mappings") })
        << "the file that is none is named";
    // It is set aside under a name no import reads, once, with its bytes.
    const auto setAside = factory->takeSetAsideDocuments();
    ASSERT_EQ (setAside.size(), 1u);
    EXPECT_EQ (setAside[0].kind, 0);
    EXPECT_EQ (setAside[0].file, keyboard.getChildFile ("d.mappings"));
    EXPECT_TRUE (setAside[0].keptAs.getFileName().startsWith ("d.mappings.bad-")) << setAside[0].keptAs.getFullPathName();
    EXPECT_EQ (setAside[0].keptAs.loadFileAsString(), "not XML");
    EXPECT_FALSE (keyboard.getChildFile ("d.mappings").exists());
    EXPECT_TRUE (factory->takeSetAsideDocuments().empty());
    ASSERT_EQ (list.getNumControllers (false), 2);
    EXPECT_NE (list.getController (0)->getId(), list.getController (1)->getId());
    EXPECT_TRUE (keyboard.getChildFile ("c.mappings").loadFileAsString().contains ("midi")); // skipped and kept
    const int renumbered = list.getController (1)->getId();
    bool savedRenumbered = false;
    for (auto* name : { "a.mappings", "b.mappings.xml" })
        savedRenumbered |= keyboard.getChildFile (name).loadFileAsString().contains ("ID=\"" + juce::String (renumbered) + "\"");
    EXPECT_TRUE (savedRenumbered);

    // New controllers made in one millisecond never share an id or a file.
    ControllerInfo info;
    info.setProperty (ControllerInfo::model, "Mine");
    std::set<int> ids;
    for (int i = 0; i < 4; ++i)
    {
        auto made = factory->createController (0, &info, nullptr);
        EXPECT_TRUE (made->getDocument()->getFile().existsAsFile());
        EXPECT_TRUE (ids.insert (made->getId()).second);
        list.addController (made, false, true, false);
    }
    EXPECT_EQ (keyboard.findChildFiles (juce::File::findFiles, false, "*.mappings").size(), 2 + 4) << "the one set aside is not counted";

    auto first = list.getController (2);
    EXPECT_TRUE (factory->deleteControllerFile (first));
    EXPECT_FALSE (factory->getFileFor (0, first->getId()).exists());
    EXPECT_FALSE (factory->deleteControllerFile (factory->createBuiltinController ("<main/>", 7)));
    factory->setList (0, nullptr);
}

TEST (KeyboardEvent, KeysOrderAndPrettyTexts)
{
    // Plain keys, cursor and function keys after them, then by modifiers.
    const char* ascending[] = { "tab", "return", "spacebar", "1", "A", "V", "cursor up", "cursor down", "F1", "F11", "shift + tab",
                                "shift + 0", "shift + cursor left", "ctrl + ,", "ctrl + O", "ctrl + cursor right", "ctrl + shift + S",
                                "alt + cursor left", "shift + alt + cursor right", "ctrl + alt + cursor left" };
    juce::int64 previous = -1;
    for (const auto* text : ascending)
    {
        SCOPED_TRACE (text);
        const KeyboardEvent e (juce::KeyPress::createFromDescription (text));
        const auto key = (juce::int64) (juce::uint32) e.getKey();
        EXPECT_GT (key, previous);
        previous = key;
        EXPECT_EQ (e.getDescription (false), text);
    }
    // A letter is one key in either case; cursor left is not "Q".
    EXPECT_EQ (KeyboardEvent (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier, 0)).getKey(),
               KeyboardEvent (juce::KeyPress::createFromDescription ("ctrl + I")).getKey());
    EXPECT_NE (KeyboardEvent (juce::KeyPress (juce::KeyPress::leftKey)).getKey(), KeyboardEvent (juce::KeyPress ('Q')).getKey());

    struct Case { const char* text; const char* pretty; };
    const Case cases[] = { { "ctrl + shift + A", "ctrl + shift + A" }, { "spacebar", "spacebar" }, { "+ x", "+ x" },
                           { "ctrl +  F", "ctrl + F" } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (KeyboardEvent::makePretty (c.text), c.pretty);
    }
    KeyboardEvent e (juce::KeyPress ('Q'));
    juce::XmlElement empty ("keyboard"), other ("midi");
    empty.setAttribute ("keys", "");
    EXPECT_FALSE (e.fromXml (&empty));
    other.setAttribute ("keys", "A");
    EXPECT_FALSE (e.fromXml (&other));
    EXPECT_EQ (e.getDescription (false), "Q");
}

namespace
{
// A document of some 20 KB: more than a nearly full disk takes.
std::unique_ptr<XmlControllerDocument> largeDocument (int id)
{
    juce::String mappings;
    for (int i = 0; i < 400; ++i)
        mappings << "<mapping control=\"control number " << i << "\"/>";
    auto d = std::make_unique<XmlControllerDocument> (0);
    EXPECT_TRUE (d->parse ("<main><version/><controller kind=\"keyboard\"><id ID=\"" + juce::String (id)
                           + "\"/><properties Model=\"M\"/><icon/><mappings><input-mappings>" + mappings
                           + "</input-mappings><output-mappings/></mappings></controller></main>"));
    return d;
}

} // namespace

TEST (ControllerDocument, ASaveReplacesTheFileWholeOrLeavesItAsItWas)
{
    TempFolder temp;
    tandro::test::SmallDisk disk (temp.folder.getChildFile ("Small"), 256 * 1024);
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    enum class Place { roomy, fullDisk, readOnlyDisk };
    const struct Case
    {
        const char* name;
        Place place;
        bool existing;
        int error;
    } cases[] = {
        { "a new name with room", Place::roomy, false, 0 },
        { "over a file with room", Place::roomy, true, 0 },
        { "a new name on a full disk", Place::fullDisk, false, ENOSPC },
        { "over a file on a full disk", Place::fullDisk, true, ENOSPC },
        { "a new name on a read-only disk", Place::readOnlyDisk, false, EROFS },
        { "over a file on a read-only disk", Place::readOnlyDisk, true, EROFS },
    };
    const auto d = largeDocument (42);
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        const auto place = c.place == Place::roomy ? temp.folder.getChildFile ("Roomy") : disk.getFolder();
        place.createDirectory();
        const auto target = place.getChildFile ("out" + juce::String ((int) tandro::test::rowOf (cases, c)) + ".mappings");
        if (c.existing)
            writeDocument (target, 7, "keyboard");
        const auto old = target.loadFileAsString();
        const auto before = tandro::test::namesIn (place);
        if (c.place == Place::fullDisk)
        {
            ASSERT_TRUE (disk.fillLeaving (4096));
        }
        if (c.place == Place::readOnlyDisk)
        {
            ASSERT_TRUE (disk.setReadOnly (true));
        }
        const auto result = d->saveDocument (target);
        disk.setReadOnly (false);
        disk.empty();

        EXPECT_EQ (d->getLastSaveError(), c.error);
        if (c.error == 0)
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_TRUE (target.loadFileAsString().contains ("ID=\"42\""));
            auto expected = before;
            expected.addIfNotAlreadyThere (target.getFileName());
            expected.sort (false);
            EXPECT_EQ (tandro::test::namesIn (place), expected);
        }
        else
        {
            EXPECT_EQ (result.getErrorMessage(), "Saving Failed");
            EXPECT_EQ (target.existsAsFile(), c.existing) << "no empty file is made";
            EXPECT_EQ (target.loadFileAsString(), old) << "the old file stays whole";
            EXPECT_EQ (tandro::test::namesIn (place), before) << "nothing of the try is left";
        }
    }
}

TEST (ControllerDocument, ASaveFollowsALinkAndLeavesWhatIsNoFileAlone)
{
    TempFolder temp;
    const auto d = largeDocument (5);
    const auto real = temp.folder.getChildFile ("Shared/real.mappings");
    real.getParentDirectory().createDirectory();
    writeDocument (real, 7, "keyboard");
    const auto link = temp.folder.getChildFile ("link.mappings");
    ASSERT_TRUE (real.createSymbolicLink (link, true));
    EXPECT_TRUE (d->saveDocument (link).wasOk());
    EXPECT_TRUE (link.isSymbolicLink()) << "the link stays";
    EXPECT_TRUE (real.loadFileAsString().contains ("ID=\"5\""));

    const auto fifo = temp.folder.getChildFile ("fifo.mappings");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = temp.folder.getChildFile ("folder.mappings");
    folder.createDirectory();
    for (const auto& target : { fifo, folder })
    {
        SCOPED_TRACE (target.getFullPathName());
        EXPECT_EQ (d->saveDocument (target).getErrorMessage(), "File could not be created");
    }
    struct stat s {};
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &s), 0);
    EXPECT_TRUE (S_ISFIFO (s.st_mode));
    EXPECT_TRUE (folder.isDirectory());

    // What a save cut short left beside the file goes with the next save.
    const auto target = temp.folder.getChildFile ("out.mappings");
    temp.folder.getChildFile ("out.mappings.part-1a2b3c4d").replaceWithText ("<main");
    temp.folder.getChildFile ("out_temp1a2b3c4d.mappings").replaceWithText ("<main");
    EXPECT_TRUE (d->saveDocument (target).wasOk());
    EXPECT_EQ (tandro::test::namesIn (temp.folder), juce::StringArray ({ "Shared", "fifo.mappings", "folder.mappings", "link.mappings", "out.mappings" }));
}
