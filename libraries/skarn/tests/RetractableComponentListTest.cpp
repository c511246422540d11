#include <skarn/skarn_RetractableComponentList.h>

#include <gtest/gtest.h>

namespace
{
struct Sections : testing::Test
{
    Sections()
    {
        parent.setSize (200, 400);
        parent.addAndMakeVisible (list);
        for (auto* content : { &a, &b, &c })
            content->setSize (10, 40);
        list.addSection ("tags", "Tags", &a);
        list.addSection ("cues", "Cues", &b);
        list.addSection ("notes", "Notes", &c);
    }
    juce::Component parent, a, b, c;
    skarn::RetractableComponentList list;
};
}

TEST_F (Sections, HeadersStackAndOpenSectionsShowTheirContent)
{
    EXPECT_EQ (list.getNumSections(), 3);
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 0, 200, 75)) << "three closed headers of 25";
    EXPECT_FALSE (a.isVisible());
    list.toggleSection (1);
    EXPECT_TRUE (b.isVisible());
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 50, 200, 40));
    EXPECT_EQ (list.getHeader (2)->getY(), 90);
    EXPECT_EQ (list.getHeight(), 115);
    list.toggleSection (1);
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (list.getHeight(), 75);
    list.setSectionTitle (0, "Tags of the track");
    EXPECT_EQ (list.getHeader (0)->getTitle(), "Tags of the track");
}

TEST_F (Sections, StateSavesOpenSectionsAndRestoresKnownOnes)
{
    auto none = list.saveState ({ "tags", "cues", "notes" });
    EXPECT_EQ (none->getTagName(), "sections");
    EXPECT_EQ (none->getNumChildElements(), 0) << "nothing open: an empty element";

    list.setSectionOpen (2, true);
    list.setSectionOpen (0, true);
    auto state = list.saveState ({ "notes", "cues", "tags", "other" });
    ASSERT_EQ (state->getNumChildElements(), 2);
    EXPECT_EQ (state->getChildElement (0)->getStringAttribute ("id"), "notes") << "in the given order";
    EXPECT_EQ (state->getChildElement (1)->getTagName(), "OPEN");

    list.setSectionOpen (0, false);
    const auto unknown = juce::parseXML ("<sections><OPEN id=\"lyrics\"/></sections>");
    list.restoreState (*unknown);
    EXPECT_FALSE (list.isSectionOpen (0));
    EXPECT_FALSE (list.isSectionOpen (1));
    EXPECT_TRUE (list.isSectionOpen (2)) << "an unknown id changes nothing";
    const auto known = juce::parseXML ("<sections><X id=\"cues\"/></sections>");
    list.restoreState (*known);
    EXPECT_TRUE (list.isSectionOpen (1)) << "the child's tag is not checked";
    EXPECT_TRUE (list.isSectionOpen (2)) << "others stay";

    list.clear();
    EXPECT_EQ (list.getNumSections(), 0);
    EXPECT_EQ (list.getBounds().getWidth(), 0);
}
