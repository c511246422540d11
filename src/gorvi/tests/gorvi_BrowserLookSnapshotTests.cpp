#include <gorvi/gorvi_RepositoryLookAndFeel.h>
#include <gorvi/gorvi_ToolDock.h>
#include <gorvi/gorvi_TrackStatusItems.h>

#include <itracks/itracks_TrackStatusItems.h>

#include <lube/types/lube_Style.h>

#include <GuiTestSupport.h>

#include <gtest/gtest.h>

namespace
{
namespace snapshotIds = stuff::RepositoryColourIds;

// A browser-like page: a sorted table header, a node tree, a status column
// with stars, and the tool dock at the right.
class BrowserLookPage : public juce::Component
{
public:
    explicit BrowserLookPage (gorvi::RepositoryLookAndFeel& looks) : lf (looks)
    {
        setLookAndFeel (&lf);
        header.addColumn ("Status", 1, 40);
        header.addColumn ("Title", 2, 180);
        header.addColumn ("Rating", 3, 90);
        header.setSortColumnId (2, true);
        addAndMakeVisible (header);
        dock.addTool (new gorvi::InfoToolButton (nullptr, 385), true);
        dock.addTool (new gorvi::ToolButton ("Preview", nullptr, 0), true);
        addAndMakeVisible (dock);
        setSize (560, 260);

        items.push_back (new gorvi::PlayingTrackStatusItem());
        items.back()->setParameter (3.0f);
        items.push_back (new gorvi::AutoPlayingTrackStatusItem());
        items.back()->setParameter (1.0f);
        items.push_back (new gorvi::AutoMixingTrackStatusItem());
        items.push_back (new gorvi::PlayedTrackStatusItem());
        items.push_back (new itracks::PlayingTrackStatusItem());
    }
    ~BrowserLookPage() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        header.setBounds (160, 0, 310, 24);
        dock.setBounds (getWidth() - 52, 0, 52, getHeight());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xFF2C2C2B));
        {
            juce::Graphics::ScopedSaveState s (g);
            g.reduceClipRegion (0, 0, 160, getHeight());
            lf.drawTreeViewHeaderBackground (g, 160, 24);
            const char* nodes[] = { "Collection", "Music", "Playlists", "Autoplay", "History" };
            for (int i = 0; i < 5; ++i)
            {
                juce::Graphics::ScopedSaveState row (g);
                g.setOrigin (0, 24 + 22 * i);
                g.reduceClipRegion (0, 0, 160, 22);
                lf.drawTreeItemSelection (g, 160, 22, i == 1, true);
                juce::Rectangle<float> box (2.0f, 6.0f, 10.0f, 10.0f);
                {
                    juce::Graphics::ScopedSaveState b (g);
                    g.setOrigin (2, 6);
                    lf.drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 10.0f, 10.0f }, {}, i == 0, false);
                }
                lf.drawTreeItem (g, 160, 22, nodes[i], nullptr, i == 1, true);
            }
        }
        lube::Style style;
        style.setLookAndFeel (&lf);
        for (int r = 0; r < (int) items.size(); ++r)
        {
            const int y = 24 + 20 * r;
            g.setColour (juce::Colour (r % 2 ? 0xFF323231 : 0xFF2C2C2B));
            g.fillRect (160, y, 310, 20);
            items[(size_t) r]->paint (g, { 160, y, 40, 20 }, style);
            g.setColour (juce::Colours::lightgrey);
            g.setFont (14.0f);
            g.drawText ("Track " + juce::String (r + 1), 205, y, 170, 20, juce::Justification::centredLeft);
            juce::Graphics::ScopedSaveState s (g);
            g.setOrigin (384, y);
            lf.drawRatingDots (g, 86, 20, 0, r, 5);
        }
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin (160, 200);
        lf.drawRepositoryResizerBar (g, 310, 8, false, false, false, false);
    }

    gorvi::RepositoryLookAndFeel& lf;
    juce::TableHeaderComponent header;
    gorvi::ToolDock dock;
    std::vector<core::Ref<tracks::TrackStatusItem>> items;
};
}

TEST (BrowserLookSnapshot, HeaderTreeDockAndStatusColumn)
{
    gorvi::RepositoryLookAndFeel lf;
    lf.setColour (snapshotIds::ratingActiveForeground, juce::Colour (0xFFE8C040));
    lf.setColour (snapshotIds::treeActiveHighlight, juce::Colour (0xFF3A6EA5));
    lf.setColour (snapshotIds::treeText, juce::Colours::lightgrey);
    lf.setColour (snapshotIds::treePlusMinus, juce::Colours::lightgrey);
    lf.setColour (snapshotIds::nodeDockText, juce::Colours::white);
    BrowserLookPage page (lf);
    const auto file = tandro::test::saveSnapshot (page);
    EXPECT_TRUE (file.existsAsFile());
    auto image = tandro::test::paintToImage (page);
    // The sorted column's header is filled with the selection colour.
    EXPECT_EQ (image.getPixelAt (160 + 40 + 5, 2), lf.findColour (lube::TableColourIds::headerSelection));
}
