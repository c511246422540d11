#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_Style.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using tracks_db::AnalysisStatus;

TEST (AnalysisStatus, CodesAndKinds)
{
    const struct { int kind; const char* code; } cases[] = { { 1, "MI" }, { 2, "QU" }, { 3, "ST" }, { 4, "CR" }, { 5, "EX" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        const auto status = AnalysisStatus::ofKind (c.kind);
        EXPECT_EQ (status.getKind(), c.kind);
        EXPECT_EQ (status.getCode(), c.code);
        EXPECT_EQ (AnalysisStatus::fromCode (status.getCode()).getKind(), c.kind);
    }
    for (const char* other : { "ex", "", "XX", "mi ", "EX " })
    {
        SCOPED_TRACE (other);
        EXPECT_EQ (AnalysisStatus::fromCode (other).getKind(), AnalysisStatus::missing);
    }
    EXPECT_EQ (AnalysisStatus().getKind(), 1);
    EXPECT_EQ (AnalysisStatus::codeOf (0), "");
    EXPECT_EQ (AnalysisStatus::codeOf (6), "");

    AnalysisStatus status = AnalysisStatus::ofKind (AnalysisStatus::existing);
    EXPECT_FALSE (status.setKind (0));
    EXPECT_FALSE (status.setKind (6));
    EXPECT_EQ (status.getKind(), AnalysisStatus::existing);

    const AnalysisStatus copy = status;
    EXPECT_EQ (copy.getItem(), status.getItem()) << "copies share the item";
}

TEST (AnalysisStatus, ValueTypeOrdersEnumeratesAndParses)
{
    std::vector<lube::Value> values;
    for (int kind : { 5, 1, 4, 2, 3 })
        values.push_back (tracks_db::makeAnalysisStatusValue (AnalysisStatus::ofKind (kind)));
    std::sort (values.begin(), values.end(), [] (const lube::Value& a, const lube::Value& b) { return a.compare (b) < 0; });
    juce::StringArray order;
    for (const auto& v : values)
        order.add (v.serialize());
    EXPECT_EQ (order.joinIntoString (" "), "MI QU ST CR EX") << "not analysed first, analysed last";

    auto value = tracks_db::makeAnalysisStatusValue (AnalysisStatus());
    EXPECT_EQ (value.getNumItems().get(), 5);
    value.setItemIndex (lube::Index (2));
    EXPECT_EQ (value.serialize(), "ST") << "the popup menu's third entry";
    EXPECT_EQ (value.getItemIndex().get(), 2);
    value.setItemIndex (lube::Index (5));
    value.setItemIndex (lube::Index (-1));
    EXPECT_EQ (value.serialize(), "ST") << "outside the kinds: unchanged";

    EXPECT_TRUE (value.parseText ("EX"));
    EXPECT_EQ (value.get<tracks_db::AnalysisStatusType>().getKind(), 5);
    EXPECT_TRUE (value.parseText ("nonsense"));
    EXPECT_EQ (value.get<tracks_db::AnalysisStatusType>().getKind(), 1);
    EXPECT_FALSE (value.parseText ("12"));

    lube::ColumnWidths widths;
    lube::Style style;
    value.getWidths (widths, style);
    EXPECT_EQ (widths.getMinimum(), 30);
    EXPECT_EQ (widths.getPreferred(), 30);
    EXPECT_EQ (widths.getMaximum(), 100);
}

TEST (AnalysisStatus, ItemsPaintTheirKindsIcon)
{
    for (int kind = 1; kind <= 5; ++kind)
    {
        SCOPED_TRACE (kind);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        {
            juce::Graphics g (image);
            lube::Style style;
            tracks_db::makeAnalysisStatusValue (AnalysisStatus::ofKind (kind)).paint (g, { 0, 0, 40, 20 }, style);
        }
        bool inked = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
            {
                if (image.getPixelAt (x, y).getAlpha() == 0)
                    continue;
                inked = true;
                EXPECT_TRUE (x >= 4 && x < 36 && y >= 2 && y < 18) << x << "," << y;
            }
        EXPECT_TRUE (inked);
    }
}

TEST (TrackStatusIcons, EachIconIsBuiltOnce)
{
    auto* icons = druvo::TrackStatusIcons::getInstance();
    ASSERT_NE (icons, nullptr);
    EXPECT_EQ (druvo::TrackStatusIcons::getInstance(), icons);
    const auto first = icons->getAnalysisIcon();
    ASSERT_NE (first, nullptr);
    const int built = icons->getNumBuilt();
    EXPECT_EQ (icons->getAnalysisIcon().get(), first.get());
    EXPECT_EQ (icons->getNumBuilt(), built) << "asked twice, built once";

    for (int slot = 0; slot < druvo::TrackStatusIcons::numSlots; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto icon = icons->getIcon (slot);
        if (slot == druvo::TrackStatusIcons::unused)
            EXPECT_EQ (icon, nullptr);
        else
        {
            ASSERT_NE (icon, nullptr);
            const auto bounds = icon->getDrawable()->getDrawableBounds();
            const float side = slot == druvo::TrackStatusIcons::sandboxFailure ? 510.0f
                               : slot >= 15 && slot <= 26 ? 16.0f : 32.0f;
            EXPECT_LE (bounds.getRight(), side + 1.0f);
            EXPECT_LE (bounds.getBottom(), side + 1.0f);
        }
    }
    EXPECT_EQ (icons->getNumBuilt(), druvo::TrackStatusIcons::numSlots - 1);
    EXPECT_EQ (icons->getPlayingIcon (3.0f).get(), icons->getIcon (druvo::TrackStatusIcons::playingThree).get());
    EXPECT_EQ (icons->getAnalysisStatusIcon (4).get(), icons->getIcon (druvo::TrackStatusIcons::analysisCrashed).get());
}

TEST (TrackStatusIcons, NoSetAfterShutDown)
{
    // Earlier tests of the same run leave threads behind: the child starts
    // afresh rather than from a fork that may hold their locks.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            druvo::TrackStatusIcons::getInstance();
            druvo::TrackStatusIcons::deleteInstance();
            const bool refused = druvo::TrackStatusIcons::getInstance() == nullptr;
            // Ends like a program: the shut-down objects go before the
            // statics, so the leak check sees none left behind.
            juce::DeletedAtShutdown::deleteAll();
            std::exit (refused ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
