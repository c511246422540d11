#include <tracks/tracks_Albums.h>
#include <tracks/tracks_RepositoryLookAndFeel.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackQuality.h>
#include <tracks/tracks_RepositoryLookAndFeel.h>

#include <lube/types/lube_ColumnWidths.h>
#include <lube/objects/lube_Columns.h>
#include <lube/objects/lube_EnumerablePopupMenuValueEditor.h>
#include <lube/types/lube_Style.h>
#include <lube/text/lube_TextSource.h>
#include <lube/types/lube_Values.h>

#include <skarn/skarn_GraphicsHelpers.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

using namespace tracks;

namespace
{
// A row that carries only a bit rate and a file type.
struct TrackRow : stuff::Row
{
    TrackRow (int kbps, int format) : stuff::Row (nullptr), bitRate (kbps), fileType (format) {}
    lube::Id getId() const override { return lube::Id (1); }
    juce::String getLabel() const override { return "Track"; }
    bool isColumnEditable (lube::Id) const override { return false; }
    const lube::Value& getValue (lube::Id column) const override
    {
        static const lube::Value empty;
        return column.get() == property::bitrate ? bitRate : (column.get() == property::fileType ? fileType : empty);
    }
    bool storeValue (lube::Id, const lube::Value&) override { return false; }
    lube::Value bitRate, fileType;
};

// The seven levels the collection registers, with their bit-rate tests.
struct Level : TrackQuality
{
    Level (const char* c, int least, int leastAac) : code (c), minimum (least), minimumAac (leastAac) {}
    juce::String getCode() const override { return code; }
    bool accepts (const stuff::Row& track) const override
    {
        if (minimum < 0)
            return true;
        const auto rate = (unsigned) std::abs ((int) track.getValue (property::bitrate).getNumeric());
        const bool aac = (int) track.getValue (property::fileType).getNumeric() == 5;
        return minimum == 0 ? rate != 0 : rate >= (unsigned) (aac ? minimumAac : minimum);
    }
    juce::String code;
    int minimum, minimumAac;
};

struct Registered
{
    Registered()
    {
        auto& r = *TrackQualityRegistry::getInstance();
        r.clear();
        const Level levels[] = { { "UN", -1, -1 }, { "BG", 0, 0 }, { "PO", 96, 64 }, { "AV", 128, 96 },
                                 { "GO", 192, 160 }, { "GR", 256, 192 }, { "PE", 320, 256 } };
        for (int i = 0; i < 7; ++i)
            positions.push_back (r.add (TrackQualityRef (new Level (levels[i])), i + 1));
    }
    ~Registered() { TrackQualityRegistry::getInstance()->clear(); }
    std::vector<int> positions;
};

lube::Value quality (int id) { return lube::Value::of<TrackQualityType> (id); }

juce::Image paintQuality (int id, juce::LookAndFeel* lf)
{
    juce::Image image (juce::Image::ARGB, 64, 18, true);
    juce::Graphics g (image);
    lube::Style style;
    style.setTextColour (juce::Colours::white);
    style.setLookAndFeel (lf);
    quality (id).paint (g, { 0, 0, 64, 18 }, style);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

juce::Image textImage (const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 64, 18, true);
    juce::Graphics g (image);
    g.setFont (lube::Style().getFont());
    g.setColour (juce::Colours::white);
    skarn::drawTextFitted (g, { 0, 0, 64, 18 }, text, juce::Justification::centred, 0.66f, 1.33f);
    return image;
}

struct PictureLooks : RepositoryLookAndFeel
{
    PictureLooks()
    {
        auto rect = std::make_unique<juce::DrawableRectangle>();
        rect->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
        rect->setFill (juce::Colours::lime);
        picture = std::move (rect);
    }
    juce::Drawable* getQualityDrawable (int id) override { return id == 5 ? picture.get() : nullptr; }
    std::unique_ptr<juce::Drawable> picture;
};
}

TEST (TrackQuality, RegistryLookups)
{
    Registered registered;
    auto& r = *TrackQualityRegistry::getInstance();
    EXPECT_EQ (registered.positions, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (r.getNumLevels(), 7);
    EXPECT_EQ (r.idOf ("PE"), 7);
    EXPECT_EQ (r.idOf ("pe"), 0);
    EXPECT_EQ (r.idAt (0), 1);
    EXPECT_EQ (r.idAt (7), 0);
    EXPECT_EQ (r.indexOfId (4), 3);
    EXPECT_EQ (r.indexOfId (0), -1);
    EXPECT_EQ (r.get (8), nullptr);

    struct Case { int kbps, format, level; };
    const Case cases[] = { { 320, 3, 7 }, { -320, 3, 7 }, { 0, 3, 1 }, { 256, 5, 7 }, { 255, 3, 5 }, { 191, 3, 4 }, { 64, 5, 3 }, { 1, 3, 2 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (r.findLevel (TrackRow (c.kbps, c.format)), c.level);
    }
}

TEST (TrackQuality, TypeTextItemsAndOrder)
{
    Registered registered;
    EXPECT_EQ (quality (6).serialize(), "GR");
    auto v = quality (1);
    EXPECT_TRUE (v.parseText ("GR"));
    EXPECT_EQ (v.getNumeric(), 6.0);
    EXPECT_FALSE (v.parseText ("XX"));
    EXPECT_FALSE (v.parseText ("gr"));
    EXPECT_FALSE (v.parseText ("12"));
    EXPECT_EQ (v.getNumeric(), 6.0);

    EXPECT_EQ (quality (4).getItemIndex().get(), 3);
    EXPECT_EQ (quality (4).getNumItems().get(), 7);
    auto w = quality (4);
    w.setItemIndex (lube::Index (6));
    EXPECT_EQ (w.getNumeric(), 7.0);
    w.setItemIndex (lube::Index (7));
    EXPECT_EQ (w.getNumeric(), 7.0);
    w.setItemIndex (lube::Index (-1));
    EXPECT_EQ (w.getNumeric(), 7.0);

    lube::Values list;
    for (int id : { 5, 0, 7, 2 })
        list.add (quality (id));
    list.sort();
    EXPECT_EQ (list.get (0).getNumeric(), 0.0);
    EXPECT_EQ (list.get (3).getNumeric(), 7.0);

    lube::ColumnWidths widths;
    quality (1).getWidths (widths, lube::Style::getDefault());
    EXPECT_EQ (widths.getMinimum(), 32);
    EXPECT_EQ (widths.getPreferred(), 64);
    EXPECT_EQ (widths.getMaximum(), 256);

    std::unique_ptr<lube::ValueEditor> editor (quality (1).createEditor());
    auto* popup = dynamic_cast<lube::EnumerablePopupMenuValueEditor*> (editor.get());
    ASSERT_NE (popup, nullptr);
    ASSERT_TRUE (popup->setValue (core::Ref<lube::Value> (new lube::Value (quality (3)))));
    EXPECT_EQ (popup->getNumMenuItems(), 7);
    EXPECT_FALSE (quality (1).isOwnEditor (editor.get()));
}

TEST (TrackQuality, PaintsCodesPicturesAndQuestionMarks)
{
    Registered registered;
    juce::LookAndFeel_V4 plain;
    EXPECT_TRUE (sameImage (paintQuality (0, &plain), textImage ("?")));
    EXPECT_TRUE (sameImage (paintQuality (9, &plain), textImage ("?")));
    EXPECT_TRUE (sameImage (paintQuality (5, &plain), textImage ("GO")));
    EXPECT_FALSE (sameImage (paintQuality (5, &plain), textImage ("GR")));

    PictureLooks looks;
    const auto picture = paintQuality (5, &looks);
    EXPECT_EQ (picture.getPixelAt (8, 9).getGreen(), 255); // inside the picture, 4 px in
    EXPECT_EQ (picture.getPixelAt (2, 9).getAlpha(), 0);   // left margin untouched
    EXPECT_TRUE (sameImage (paintQuality (6, &looks), textImage ("GR")));
}

//==============================================================================
namespace
{
struct Model : AlbumModel
{
    const lube::Value& getArtwork() override { ++reads; return artwork; }
    void setArtwork (const lube::Value& v) override { artwork = v; ++sets; }
    lube::Value artwork { lube::Value::of<ArtworkType> (ArtworkRef (new ArtworkObject())) };
    int reads = 0, sets = 0;
};

struct Rows : AlbumRows
{
    Rows() : AlbumRows (nullptr) {}
    void storeArtwork (AlbumRow*) override { stored.add ("artwork"); }
    void storeRating (AlbumRow*) override { stored.add ("rating"); }
    juce::StringArray stored;
};

core::Ref<Model> makeModel (const char* title, const char* artist)
{
    core::Ref<Model> m (new Model());
    m->title = lube::Value (juce::String (title));
    m->artist = lube::Value (juce::String (artist));
    m->id = lube::Id (42);
    return m;
}
}

TEST (Albums, RowsAnswerAndStoreTheirValues)
{
    Rows rows;
    auto model = makeModel ("Blue", "Miles");
    core::Ref<AlbumRow> row (new AlbumRow (&rows, model));
    EXPECT_EQ (model->getRow(), row.get());
    EXPECT_EQ (row->getId().get(), 42u);
    EXPECT_EQ (row->getLabel(), "Album");
    EXPECT_EQ (row->getValue (property::album).getPresentationText(), "Blue");
    EXPECT_EQ (row->getValue (property::artist).getPresentationText(), "Miles");
    EXPECT_TRUE (row->getValue (property::name).isVoid());
    EXPECT_TRUE (row->isColumnEditable (property::rating));
    EXPECT_TRUE (row->isColumnEditable (property::artwork));
    EXPECT_FALSE (row->isColumnEditable (property::artist));

    EXPECT_FALSE (row->setValue (property::artworkStatus, lube::Value (1)));
    EXPECT_FALSE (row->setValue (property::artist, lube::Value (juce::String ("Other"))));
    EXPECT_EQ (row->getValue (property::artist).getPresentationText(), "Miles");
    EXPECT_EQ (row->getValue (property::artworkStatus).getNumeric(), 0.0);
    EXPECT_TRUE (row->setValue (property::rating, lube::Value (80)));
    EXPECT_EQ (row->getValue (property::rating).getNumeric(), 80.0);
    EXPECT_TRUE (row->setValue (property::artwork, lube::Value::of<ArtworkType> (ArtworkRef (new ArtworkObject (juce::Image (juce::Image::RGB, 5, 5, true))))));
    EXPECT_EQ (row->getValue (property::artworkStatus).getNumeric(), 1.0);
    EXPECT_EQ (rows.stored.joinIntoString (","), "rating,artwork");

    juce::String plural, singular;
    rows.getTypeNames (plural, singular);
    EXPECT_EQ (plural, "Albums");
    EXPECT_EQ (singular, "Album");
    lube::Columns columns;
    rows.fillColumns (columns);
    EXPECT_EQ (columns.getNumColumns(), 4);
    EXPECT_FALSE (rows.canInsertRows());
    EXPECT_FALSE (rows.canRemoveRows());
}

TEST (Albums, ObjectsOrderByTitleAndPaintOnePlaceholder)
{
    auto a = makeModel ("Abbey Road", "Zed"), b = makeModel ("Blue", "Aaron");
    const AlbumObject first (a), second (b);
    EXPECT_LT (first.compare (second), 0);
    EXPECT_GT (second.compare (first), 0);
    EXPECT_TRUE (first.canCompare (second));

    juce::Image target (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (target);
        first.paint (g, { 0, 0, 100, 100 }, lube::Style::getDefault());
    }
    EXPECT_EQ (a->sets, 1);
    const auto* placeholder = a->artwork.get<ArtworkType>();
    ASSERT_TRUE (placeholder->hasImage());
    const auto top = target.getPixelAt (0, 0), bottom = target.getPixelAt (0, 39);
    EXPECT_GT (top.getRed(), 200);    // orange at the top
    EXPECT_GT (top.getGreen(), 120);
    EXPECT_LT (bottom.getRed(), 20);  // black at y 40
    {
        juce::Graphics g (target);
        first.paint (g, { 0, 0, 100, 100 }, lube::Style::getDefault());
    }
    EXPECT_EQ (a->sets, 1);
    EXPECT_EQ (a->artwork.get<ArtworkType>(), placeholder);
}
