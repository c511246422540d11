#include "maquillage_TestSkins.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace maquillage;

namespace
{
juce::File writeZip (const juce::File& zip, const std::map<juce::String, juce::String>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, name,
                          juce::Time::getCurrentTime());
    juce::FileOutputStream out (zip);
    builder.writeToStream (out, nullptr);
    return zip;
}

void writePng (const juce::File& file, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 4, 3, true);
    image.clear (image.getBounds(), colour);
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
}

TEST (SkinSource, FolderOrMainFileFindsItsDocuments)
{
    tandro::test::TempFolder temp;
    test::writeFiles (temp.getFile(), { { "application.xml", "<application/>" },
                                        { "other.xml", "<application id='other'/>" },
                                        { "styles/style.main.xml", "style" } });

    SkinSourceFile folder (temp.getFile());
    EXPECT_EQ (folder.getMainDocumentText(), "<application/>");
    EXPECT_EQ (folder.loadText ("styles/style.main.xml"), "style");
    EXPECT_FALSE (folder.isBuiltIn());

    SkinSourceFile file (temp.getChildFile ("other.xml"));
    EXPECT_EQ (file.getMainDocumentText(), "<application id='other'/>");
    EXPECT_EQ (file.loadText ("styles/style.main.xml"), "style");
    EXPECT_EQ (file.loadText ("styles/missing.xml"), "");
}

TEST (SkinSource, FolderPathsNeverLeaveTheSkin)
{
    tandro::test::TempFolder temp;
    auto skin = temp.getChildFile ("skin");
    test::writeFiles (temp.getFile(), { { "secret.txt", "secret" }, { "skin/application.xml", "<application/>" },
                                        { "skin/styles/a.xml", "inside" } });
    ASSERT_EQ (symlink (temp.getChildFile ("secret.txt").getFullPathName().toRawUTF8(),
                        skin.getChildFile ("link.txt").getFullPathName().toRawUTF8()),
               0);

    SkinSourceFile source (skin);
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        { "styles/a.xml", "inside" },
        { "styles/../styles/a.xml", "inside" },
        { "../secret.txt", "" },
        { "styles/../../secret.txt", "" },
        { "link.txt", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (source.loadText (c.path), c.expected);
    }
    EXPECT_EQ (source.loadText (temp.getChildFile ("secret.txt").getFullPathName()), "");
}

TEST (SkinSource, ZipEntriesByExactNameWithEitherSlash)
{
    tandro::test::TempFolder temp;
    auto zip = writeZip (temp.getChildFile ("skin.zip"),
                         { { "application.xml", "<application/>" }, { "styles/style.main.xml", "main" } });

    SkinSourceZip source (zip);
    EXPECT_EQ (source.getMainDocumentText(), "<application/>");
    EXPECT_EQ (source.loadText ("styles/style.main.xml"), "main");
    EXPECT_EQ (source.loadText ("styles\\style.main.xml"), "main");
    EXPECT_EQ (source.loadText ("Styles/style.main.xml"), "");

    auto noMain = writeZip (temp.getChildFile ("nomain.zip"), { { "other.xml", "x" } });
    EXPECT_EQ (SkinSourceZip (noMain).getMainDocumentText(), "");

    auto broken = temp.getChildFile ("broken.zip");
    broken.replaceWithText ("not a zip");
    SkinSourceZip brokenSource (broken);
    EXPECT_EQ (brokenSource.getMainDocumentText(), "");
    EXPECT_TRUE (brokenSource.loadImage ("a.png").isNull());
}

TEST (SkinSource, ReferencesReplaceTheirKeysLiterally)
{
    test::MemorySkinSource source ({ { "modules/module.pad.xml", "<pad id='pad%samplerNo%_%padNo%' n='%samplerNo%'/>" },
                                     { "plain.xml", "k and kk" } });

    const struct
    {
        const char* reference;
        const char* expected;
    } cases[] = {
        { "modules/module.pad.xml", "<pad id='pad%samplerNo%_%padNo%' n='%samplerNo%'/>" },
        { "modules/module.pad.xml?%samplerNo%=2&%padNo%=5", "<pad id='pad2_5' n='2'/>" },
        { "plain.xml?k=v", "v and vv" },
        { "plain.xml?k=a+b", "a b and a ba b" },
        { "plain.xml?k=%41", "A and AA" },
        { "missing.xml?k=v", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reference);
        EXPECT_EQ (source.loadTextWithParameters (c.reference), c.expected);
    }
}

TEST (SkinSource, ImagesFromTheSkinAndAbsoluteFilesThroughTheFallback)
{
    tandro::test::TempFolder temp;
    temp.getChildFile ("skin/images").createDirectory();
    temp.getChildFile ("skin/application.xml").replaceWithText ("<application/>");
    writePng (temp.getChildFile ("skin/images/a.png"), juce::Colours::red);
    writePng (temp.getChildFile ("outside.png"), juce::Colours::blue);

    SkinSourceFile source (temp.getChildFile ("skin"));
    auto image = source.loadImage ("images/a.png");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::red);

    const auto absolute = temp.getChildFile ("outside.png").getFullPathName();
    EXPECT_TRUE (source.loadImage (absolute).isNull());
    EXPECT_EQ (source.getImage (absolute).getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (test::MemorySkinSource ({}).getImage (absolute).getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_TRUE (source.getImage ("images/missing.png").isNull());
}

TEST (SkinSource, TheEngineBuiltInDataHoldsOnlyItsMainDocument)
{
    SkinSourceBinaryData source;
    EXPECT_TRUE (source.isBuiltIn());
    EXPECT_TRUE (source.getMainDocumentText().contains ("<application>"));
    EXPECT_EQ (source.loadText ("styles/style.main.xml"), "");
    EXPECT_EQ (source.loadText ("Application.xml"), "");
    EXPECT_TRUE (source.loadImage ("images/a.png").isNull());

    EXPECT_EQ (SkinSource::hashName ("application.xml"), 0xB5979679u);
}
