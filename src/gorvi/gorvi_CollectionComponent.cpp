#include "gorvi_CollectionComponent.h"
#include "gorvi_AutoPlaylistEditor.h"
#include "gorvi_ColumnProfiles.h"
#include "gorvi_DefaultSmartlists.h"
#include "gorvi_FileTracksTreeViewHeaderComponent.h"
#include "gorvi_InfoSectionFactory.h"
#include "gorvi_ITracksTreeViewHeaderComponent.h"
#include "gorvi_Module.h"
#include "gorvi_SpecificTracksHeader.h"
#include "gorvi_ToolDock.h"
#include "gorvi_TracksRack.h"

#include <control/control_ControlCenter.h>
#include <control/control_ControlInfo.h>
#include <druvo/deck/druvo_DeckAccess.h>
#include <services/services_Services.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_ColumnsViewSettings.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_NodeTree.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RepositoryHeaders.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_BrowserSettings.h>
#include <tracks/tracks_FilteredTracksEditor.h>
#include <tracks_db/tracks_db_SpecificTracksEditors.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Albums.h>
#include <tracks_db/tracks_db_AlbumsContentEditor.h>
#include <lube/objects/lube_PropertyNames.h>
#include <task/task_TaskManager.h>
#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <functional>
#include <mutex>
#include <vector>

namespace gorvi
{
namespace
{
class TriggerCall final : public control::TriggerInputControl
{
public:
    explicit TriggerCall (std::function<void()> f) : Control (control::ControlValue::triggerType), call (std::move (f)) {}
    void trigger() override { call(); }
    std::function<void()> call;
};

class IntegerCall final : public control::IntegerInputControl
{
public:
    explicit IntegerCall (std::function<void (int)> f) : Control (control::ControlValue::integerType), call (std::move (f)) {}
    void setInteger (int v) override { call (v); }
    std::function<void (int)> call;
};

class StringCall final : public control::StringInputControl
{
public:
    explicit StringCall (std::function<void (const juce::String&)> f) : Control (control::ControlValue::stringType), call (std::move (f)) {}
    void setString (const juce::String& v) override { call (v); }
    std::function<void (const juce::String&)> call;
};

void runAndDiscard (std::unique_ptr<lube::Command> command)
{
    if (command != nullptr)
        command->execute();
}

// A default view when no settings hold the profile's columns.
core::Ref<lube::ColumnsView> defaultColumnsOf (const juce::String& profile)
{
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    if (auto xml = xmlsafe::parse (getDefaultTableHeaderColumns (profile), "default header columns").element)
        view->fromXml (*xml, lube::ViewableColumnFactory::getInstance());
    return view;
}
} // namespace

//==============================================================================
juce::String getProfileOfNode (stuff::Node& node)
{
    const auto uri = node.getUri();
    const auto& scheme = uri.getScheme();
    if (scheme == "history-tracks")
        return "History";
    if (scheme == "prepare-tracks")
        return "Prepare";
    if (scheme == "auto-tracks")
        return "Autoplay";
    if (scheme == "memory-tracks")
        return "Memory";
    if (scheme == "file-tracks")
        return "Files";
    if (scheme == "itunes-tracks")
        return "ITunesPlaylist";
    if (node.getName() == "Music" || dynamic_cast<tracks_db::MusicViewNode*> (&node) != nullptr)
        return "Music";
    if (node.getName() == "Missing")
        return "Missing";
    if (uri.getPath().getNumComponents() > 0 && uri.getPath().getComponent (0) == "SampleBanks")
        return "SampleBanks";
    if (node.getName() == "History" || (uri.getPath().getNumComponents() > 0 && uri.getPath().getComponent (0) == "History"))
        return "History";
    return "Playlist";
}

//==============================================================================
juce::String TracksHeaderComponent::titleFor (const juce::String& name, int64_t tracks)
{
    return titleFor (name, tracks, tracks);
}

juce::String TracksHeaderComponent::titleFor (const juce::String& name, int64_t tracks, int64_t displayed)
{
    auto text = name + " (" + (tracks == 1 ? TRANS ("one track") : juce::String (tracks) + " " + TRANS ("tracks"));
    if (displayed != tracks)
    {
        text << ", ";
        if (displayed == 0)
            text << TRANS ("no displayed tracks");
        else if (displayed == 1)
            text << TRANS ("one displayed track");
        else
            text << juce::String (displayed) << " " << TRANS ("displayed tracks");
    }
    return text + ")";
}

namespace
{
/** A toggle of the header: a small drawn picture, lit while on. */
std::unique_ptr<juce::Button> makeHeaderToggle (const juce::String& name, const juce::String& tooltip, bool columns)
{
    juce::Path picture;
    if (columns)
        for (int i = 0; i < 3; ++i)
            picture.addRectangle ((float) i * 4.0f, 0.0f, 3.0f, 10.0f);
    else
        for (int i = 0; i < 4; ++i)
            picture.addRectangle ((float) (i % 2) * 5.5f, (float) (i / 2) * 5.5f, 4.5f, 4.5f);
    auto button = std::make_unique<juce::ShapeButton> (name, juce::Colour (0xFF8A8A8A), juce::Colour (0xFFC8C8C8), juce::Colour (0xFFFFFFFF));
    button->setShape (picture, false, true, false);
    button->setOnColours (juce::Colour (0xFFF0A030), juce::Colour (0xFFFFC060), juce::Colour (0xFFFFFFFF));
    button->shouldUseOnColours (true);
    button->setClickingTogglesState (true);
    button->setBorderSize (juce::BorderSize<int> (4));
    button->setTooltip (tooltip);
    return button;
}

// A profile's view of columns: its stored text, else its default.
core::Ref<lube::ColumnsView> storedColumnsView (stuff::MultipleProfileSettingsProvider* provider, settings::SettingsManager* manager,
                                                const juce::String& profile, const juce::String& defaultText)
{
    auto fallback = stuff::ColumnsViewSettings::readDefaultView (defaultText);
    int32_t id = 0;
    if (provider != nullptr && manager != nullptr && provider->findProfile (profile, id) && manager->findSetting (id) != nullptr)
        if (auto stored = stuff::ColumnsViewSettings::readStoredView (manager->getValue (id).getString(), *fallback))
            return stored;
    return fallback;
}
} // namespace

TracksHeaderComponent::TracksHeaderComponent (settings::SettingsManager* settings)
    : settingsManager (settings != nullptr ? settings : program::getSettings())
{
    columnToggle = makeHeaderToggle ("ColumnFilter", TRANS ("Column Browser"), true);
    albumToggle = makeHeaderToggle ("ArtworkFilter", TRANS ("Album Browser"), false);
    columnToggle->onClick = [this] { toggleClicked (true); };
    albumToggle->onClick = [this] { toggleClicked (false); };
    addAndMakeVisible (*columnToggle);
    addChildComponent (*albumToggle);
    search.columnsInput.connect (&searchColumns, false);
    addAndMakeVisible (search);
}

TracksHeaderComponent::~TracksHeaderComponent()
{
    cancelPendingUpdate();
    setFilterPipeline (nullptr);
    stuff::hearListBeneath (*this, listened, nullptr);
    search.columnsInput.disconnect();
}

void TracksHeaderComponent::rowChanged (stuff::Rows*, stuff::Row*, lube::Id column)
{
    if (column.get() == tracks::property::isSample)
        triggerAsyncUpdate();
}

void TracksHeaderComponent::detachNode()
{
    setFilterPipeline (nullptr);
    stuff::hearListBeneath (*this, listened, nullptr);
    node = nullptr;
    profile.clear();
}

TracksContentEditor* TracksHeaderComponent::findTracksEditor (stuff::RepositoryNodeContentEditor* content)
{
    if (auto* filtered = dynamic_cast<tracks::FilteredTracksEditor*> (content))
        return dynamic_cast<TracksContentEditor*> (&filtered->getSharedEditor());
    if (auto* smart = dynamic_cast<tracks::SmartPlaylistContentEditor*> (content))
        return dynamic_cast<TracksContentEditor*> (&smart->getTrackListEditor());
    return dynamic_cast<TracksContentEditor*> (content);
}

bool TracksHeaderComponent::setNode (stuff::AtomicRepositoryEditor& editorShowing, stuff::Node* newNode)
{
    auto* tracksEditor = findTracksEditor (editorShowing.getContentEditor());
    if (tracksEditor == nullptr || newNode == nullptr)
        return false;
    node = newNode;
    profile = getProfileOfNode (*newNode);
    searchColumns.setReference (storedColumnsView (getSpotlightColumnSettings(), settingsManager, profile, getDefaultSpotlightColumns (profile)));
    search.clear();
    setFilterPipeline (&tracksEditor->getFilterPipeline());
    stuff::hearListBeneath (*this, listened, newNode->getRows().get());
    repaint();
    return true;
}

void TracksHeaderComponent::setFilterPipeline (tracks::TracksFilterPipeline* newPipeline)
{
    if (pipeline != nullptr)
    {
        albumToggle->setVisible (false);
        pipeline->getSearchStage().searchText.disconnect();
        pipeline->getSearchStage().searchColumns.disconnect();
        pipeline->rowsOutput.removeListener (this);
    }
    pipeline = newPipeline;
    if (pipeline != nullptr)
    {
        const auto opened = [this] (stuff::MultipleProfileSettingsProvider& provider, pipes::BoolPort& open)
        {
            int32_t id = 0;
            if (tracks::findBrowserSetting (provider, settingsManager, profile, id))
                open.setValue (settingsManager->getValue (id).getString() == "Opened");
        };
        opened (*tracks::ColumnBrowserSettingsProvider::getInstance(), pipeline->columnBrowserOn);
        opened (*tracks::AlbumBrowserSettingsProvider::getInstance(), pipeline->albumBrowserOn);
        columnToggle->setToggleState (pipeline->columnBrowserOn.getValue(), juce::dontSendNotification);
        albumToggle->setToggleState (pipeline->albumBrowserOn.getValue(), juce::dontSendNotification);
        // Lists that may be browsed by album show the toggle; it works when
        // the pipeline has an album stage.
        albumToggle->setVisible (pipeline->albumsAvailable.getValue());
        albumToggle->setEnabled (pipeline->getAlbumFilterPipeline() != nullptr);
        pipeline->getSearchStage().searchText.connect (&search.searchTextInput, true);
        pipeline->getSearchStage().searchColumns.connect (&search.searchColumnsInput, true);
        pipeline->rowsOutput.addListener (this);
    }
    resized();
    repaint();
}

void TracksHeaderComponent::toggleClicked (bool columnBrowser)
{
    auto& toggle = columnBrowser ? *columnToggle : *albumToggle;
    if (pipeline == nullptr)
    {
        toggle.setToggleState (false, juce::dontSendNotification);
        return;
    }
    const bool on = toggle.getToggleState();
    (columnBrowser ? pipeline->columnBrowserOn : pipeline->albumBrowserOn).setValue (on);
    auto& provider = columnBrowser ? static_cast<stuff::MultipleProfileSettingsProvider&> (*tracks::ColumnBrowserSettingsProvider::getInstance())
                                   : static_cast<stuff::MultipleProfileSettingsProvider&> (*tracks::AlbumBrowserSettingsProvider::getInstance());
    tracks::writeBrowserSetting (provider, settingsManager, profile, on ? "Opened" : "Closed");
}

void TracksHeaderComponent::resized()
{
    // From the right: the search field, the album toggle (while shown), the
    // column toggle, 5 pixels apart, in the row (0, 3, width, 18).
    auto row = juce::Rectangle<int> (0, 3, getWidth(), 18);
    search.setBounds (row.removeFromRight (searchWidth));
    row.removeFromRight (5);
    if (albumToggle->isVisible())
    {
        albumToggle->setBounds (row.removeFromRight (toggleWidth));
        row.removeFromRight (5);
    }
    columnToggle->setBounds (row.removeFromRight (toggleWidth));
}

juce::Rectangle<int> TracksHeaderComponent::getTitleArea() const
{
    return { 4, 0, juce::jmax (0, columnToggle->getX() - 5 - 4), getHeight() };
}

juce::String TracksHeaderComponent::getTitle() const
{
    if (node == nullptr)
        return {};
    auto rows = node->getRows();
    if (rows == nullptr || dynamic_cast<stuff::EmptyNodeRows*> (rows.get()) != nullptr)
        return node->getDisplayName();
    const auto n = rows->getSize().get();
    int64_t m = 0;
    if (pipeline != nullptr)
        if (auto* shown = pipeline->rowsOutput.getPointer())
            m = shown->getSize().get();
    return titleFor (node->getDisplayName(), n, pipeline != nullptr ? m : n);
}

void TracksHeaderComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF2C2C2B));
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText (getTitle(), getTitleArea(), juce::Justification::centredLeft, true);
}

//==============================================================================
TracksContentEditor::TracksContentEditor (settings::SettingsManager* settings) : settingsManager (settings)
{
    columns = std::make_unique<stuff::TableHeaderColumnsView> (table);
    columns->columnsViewInput.connect (&columnsSource, false);
    columns->addColumnsViewListener (this);
    if (auto* header = dynamic_cast<stuff::TableEditorHeader*> (&table.getHeader()))
        header->addColumnsViewListener (this);

    pipeline = new tracks::TracksFilterPipeline (&table.getHeader(), new tracks_db::AlbumFilterPipeline());
    rowsTable = new stuff::RowsTable();
    rowsTable->rowsInput.connect (&pipeline->rowsOutput, false);
    pipeline->columnBrowserOn.addListener (this);
    pipeline->albumBrowserOn.addListener (this);
    pipeline->albumsAvailable.addListener (this);

    columnBrowser.columnsViewInput.connect (&navigatorColumns, false);
    table.onSelectionChanged = [this] { publishSelection(); };
    addChildComponent (columnBrowser);
    addChildComponent (albumBrowser);
    addAndMakeVisible (table);
    addChildComponent (albumSeparator);
    addChildComponent (resizerBar);
    setLayoutItems();
}

TracksContentEditor::~TracksContentEditor()
{
    cancelPendingUpdate();
    table.onSelectionChanged = nullptr;
    detachNode();
    pipeline->columnBrowserOn.removeListener (this);
    pipeline->albumBrowserOn.removeListener (this);
    pipeline->albumsAvailable.removeListener (this);
    columnBrowser.setPipeline (nullptr);
    albumBrowser.setPipeline (nullptr);
    columnBrowser.columnsViewInput.disconnect();
    if (auto* header = dynamic_cast<stuff::TableEditorHeader*> (&table.getHeader()))
        header->removeColumnsViewListener (this);
    columns->removeColumnsViewListener (this);
    columns.reset();
    table.setTable (nullptr);
    rowsTable->rowsInput.disconnect();
    pipeline->setRows (nullptr);
}

void TracksContentEditor::setLayoutItems()
{
    layout.clearAllItems();
    layout.setItemLayout (0, -0.1, -0.4, -0.2);
    layout.setItemLayout (1, 1, 1, 1);
    int next = 2;
    if (isAlbumBrowserShown())
    {
        layout.setItemLayout (next++, tracks::AlbumBrowser::preferredHeight, tracks::AlbumBrowser::preferredHeight,
                              tracks::AlbumBrowser::preferredHeight);
        layout.setItemLayout (next++, 1, 1, 1);
    }
    layout.setItemLayout (next, -0.2, -0.8, -0.6);
}

void TracksContentEditor::handleAsyncUpdate()
{
    table.setSelection (lube::IndexSelection (lube::Index (table.getNumRows())));
}

bool TracksContentEditor::setNode (stuff::Node* newNode)
{
    if (newNode == nullptr)
        return false;
    auto rows = newNode->getRows();
    if (rows == nullptr || dynamic_cast<stuff::EmptyNodeRows*> (rows.get()) != nullptr)
        return false;
    if (node.get() == newNode)
        return true;
    node = newNode;
    profile = getProfileOfNode (*newNode);
    stuff::hearListBeneath (*this, listened, rows.get());

    core::Ref<lube::ColumnsView> view;
    int32_t id = 0;
    if (settingsManager != nullptr && getTableHeaderColumnSettings()->findProfile (profile, id)
        && settingsManager->findSetting (id) != nullptr)
        if (auto xml = xmlsafe::parse (settingsManager->getValue (id).getString(), "header column settings").element)
        {
            view = new lube::ColumnsView();
            view->fromXml (*xml, lube::ViewableColumnFactory::getInstance());
        }
    if (view == nullptr || view->getNumColumns() == 0)
        view = defaultColumnsOf (profile);
    columnsSource.setReference (view);
    pipeline->setRows (rows.get());
    followSortOf (*view);
    navigatorColumns.setReference (storedColumnsView (getColumnNavigationSettings(), settingsManager, profile, getDefaultNavigatorColumns (profile)));
    columnBrowser.setPipeline (&pipeline->getColumnNavigationPipeline());
    albumBrowser.setPipeline (pipeline->getAlbumFilterPipeline());
    table.setTable (rowsTable.get());
    rowsInput.setReference (rows);
    positionPending = true;
    publishSelection();
    resized();
    return true;
}

void TracksContentEditor::detachNode()
{
    stuff::hearListBeneath (*this, listened, nullptr);
    node = nullptr;
    pipeline->setRows (nullptr);
    columnBrowser.setPipeline (nullptr);
    albumBrowser.setPipeline (nullptr);
    navigatorColumns.setReference (nullptr);
    rowsInput.setReference (nullptr);
    selectionUriInput.setValue (stuff::Uri());
}

void TracksContentEditor::publishSelection()
{
    const bool selected = node != nullptr && table.getSourceSelection().getNumSelected().get() > 0;
    const auto uri = selected ? table.getSelectionUri() : stuff::Uri();
    // Uris compare without their queries: the text tells selections apart.
    if (uri.toString() != selectionUriInput.getValue().toString())
        selectionUriInput.setValue (uri);
}

void TracksContentEditor::portChanged (pipes::ConnectionPortBase*)
{
    const bool open = pipeline->columnBrowserOn.getValue();
    columnBrowser.setVisible (open);
    resizerBar.setVisible (open);
    const bool albums = isAlbumBrowserShown();
    albumBrowser.setVisible (albums);
    albumSeparator.setVisible (albums);
    setLayoutItems();
    resized();
}

void TracksContentEditor::setColumnBrowserPosition (int position)
{
    wantedPosition = position;
    tracks::writeBrowserSetting (*tracks::ColumnBrowserPositionSettingsProvider::getInstance(), settingsManager, profile,
                                 juce::String (position));
    resized();
}

void TracksContentEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    const bool albums = isAlbumBrowserShown();
    if (! pipeline->columnBrowserOn.getValue())
    {
        auto area = getLocalBounds();
        if (albums)
        {
            albumBrowser.setBounds (area.removeFromTop (tracks::AlbumBrowser::preferredHeight));
            albumSeparator.setBounds (0, albumBrowser.getBottom() - 1, w, 1);
        }
        table.setBounds (area);
        return;
    }
    // The stored position is taken once a node is shown; a text that is no
    // number reads as 0, which the layout raises to the browser's least
    // height, as it caps a position beyond the height.
    int32_t id = 0;
    if (positionPending && tracks::findBrowserSetting (*tracks::ColumnBrowserPositionSettingsProvider::getInstance(), settingsManager, profile, id))
        wantedPosition = settingsManager->getValue (id).getString().getIntValue();
    positionPending = false;
    juce::Component* withAlbums[] = { &columnBrowser, &resizerBar, &albumBrowser, &albumSeparator, &table };
    juce::Component* withoutAlbums[] = { &columnBrowser, &resizerBar, &table };
    auto** parts = albums ? withAlbums : withoutAlbums;
    const int count = albums ? 5 : 3;
    layout.layOutComponents (parts, count, 0, 0, w, h, true, true);
    layout.setItemPosition (1, wantedPosition);
    layout.layOutComponents (parts, count, 0, 0, w, h, true, true);
}

void TracksContentEditor::followSortOf (const lube::ColumnsView& view)
{
    const auto column = view.getSortId();
    pipeline->getSortStage().followSort (column.isValid() ? (int) (uint32_t) column.get() : 0, view.isSortForwards());
}

void TracksContentEditor::storeColumns (const lube::ColumnsView& view)
{
    int32_t id = 0;
    if (settingsManager == nullptr || profile.isEmpty() || ! getTableHeaderColumnSettings()->findProfile (profile, id)
        || settingsManager->findSetting (id) == nullptr)
        return;
    const auto text = stuff::ColumnsViewSettings::toText (view);
    if (text != settingsManager->getValue (id).getString())
        settingsManager->setValue (id, settings::PropertyValue (text));
}

void TracksContentEditor::columnsChanged (lube::ColumnsView* view)
{
    if (view == nullptr || view != columnsSource.getPointer())
        return;
    followSortOf (*view);
    storeColumns (*view);
}

void TracksContentEditor::resetToDefault (lube::ColumnsView*)
{
    if (profile.isEmpty())
        return;
    int32_t id = 0;
    if (settingsManager != nullptr && getTableHeaderColumnSettings()->findProfile (profile, id)
        && settingsManager->findSetting (id) != nullptr)
        settingsManager->resetToDefault (id);
    auto view = defaultColumnsOf (profile);
    columnsSource.setReference (view);
    followSortOf (*view);
}

namespace
{
/** Appends one probe line: the id (blanks as "_"), the screen rectangle,
    shown (1) and enabled. */
void probeLine (juce::String& out, const juce::String& id, juce::Rectangle<int> r, bool enabled)
{
    out << id.replaceCharacters (" \t\r\n", "____") << ' ' << r.getX() << ' ' << r.getY() << ' ' << r.getWidth() << ' '
        << r.getHeight() << ' ' << 1 << ' ' << (enabled ? 1 : 0) << '\n';
}

/** "treeNode:<name>" for each item of the node tree in view, open ones with their children. */
void probeTreeItems (juce::String& out, skarn::SkarnTreeViewItem& item, const skarn::SkarnTreeView& tree)
{
    if (auto* nodeItem = dynamic_cast<stuff::NodeTreeItem*> (&item); nodeItem != nullptr && ! nodeItem->isDeleted())
        if (auto node = nodeItem->getNode())
        {
            const auto shown = tree.getScreenBounds();
            // The item's own line, without its open children.
            const auto r = item.getItemPosition (true).withHeight (item.getItemHeight()) + tree.getScreenPosition();
            const bool hiddenRoot = &item == tree.getRootItem() && ! tree.isRootItemVisible();
            if (! hiddenRoot && shown.intersects (r))
            {
                probeLine (out, "treeNode:" + node->getDisplayName(), r.getIntersection (shown), true);
                if (item.isSelected())
                    probeLine (out, "treeSelected:" + node->getDisplayName(), r.getIntersection (shown), true);
            }
        }
    if (item.isOpen())
        for (int i = 0; i < item.getNumSubItems(); ++i)
            probeTreeItems (out, *item.getSubItem (i), tree);
}

/** The text fields and choice boxes a value editor shows, in their order:
    one for a plain text, hours, minutes and seconds for a duration, the
    number and its unit for a byte count. */
void collectValueFields (juce::Component& c, std::vector<juce::Component*>& out)
{
    if (! c.isVisible())
        return;
    if (dynamic_cast<juce::TextEditor*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr)
    {
        out.push_back (&c);
        return;
    }
    for (auto* child : c.getChildren())
        collectValueFields (*child, out);
}

juce::String valueFieldText (juce::Component& c)
{
    if (auto* text = dynamic_cast<juce::TextEditor*> (&c))
        return text->getText();
    if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        return box->getText();
    return {};
}

/** The criteria panel's buttons and, row by row, the fields a DJ edits:
    "smartLimit:toggle|count|unit", "smartSort:toggle|choice",
    "smartProperty:<criterion>:<label>", "smartOperator:<criterion>:<label>",
    "smartValue1:<criterion>:<texts>" and "smartValue2:..." (the texts of its
    fields joined by "/"), and per field "smartField1:<criterion>:<k>:<text>". */
juce::String describeCriteriaPanel (tracks::SmartPlaylistComponent& panel)
{
    juce::String out;
    if (! panel.isShowing())
        return out;
    auto line = [&out] (const juce::String& id, juce::Component& c)
    {
        if (c.isShowing())
            probeLine (out, id, c.getScreenBounds(), c.isEnabled());
    };
    line ("smartMatch:" + panel.getMatchButton().getButtonText(), panel.getMatchButton());
    for (auto* b : { panel.getAddButton(), panel.getClearButton(), panel.getValidateButton() })
        if (b != nullptr)
            line ("smart:" + b->getName(), *b);
    auto& list = panel.getList();
    for (int row = 0; row < (list.getModel() != nullptr ? list.getModel()->getNumRows() : 0); ++row)
    {
        auto* c = list.getComponentForRowNumber (row);
        if (auto* limit = dynamic_cast<tracks::SmartPlaylistLimitCriterionComponent*> (c))
        {
            line (juce::String ("smartLimit:toggle:") + (limit->getToggle().getToggleState() ? "on" : "off"), limit->getToggle());
            line ("smartLimit:count:" + limit->getCount().getText(), limit->getCount());
            line ("smartLimit:unit:" + limit->getUnit().getText(), limit->getUnit());
        }
        else if (auto* criterion = dynamic_cast<tracks::SmartPlaylistCriterionComponent*> (c))
        {
            const juce::String n (row - 3);
            line ("smartProperty:" + n + ":" + criterion->getPropertyChoice().getText(), criterion->getPropertyChoice());
            line ("smartOperator:" + n + ":" + criterion->getOperatorChoice().getText(), criterion->getOperatorChoice());
            for (int i = 0; i < 2; ++i)
            {
                auto& e = criterion->getEditor (i);
                std::vector<juce::Component*> fields;
                if (auto* shown = e.getShownComponent())
                    collectValueFields (*shown, fields);
                juce::StringArray texts;
                for (auto* f : fields)
                    texts.add (valueFieldText (*f));
                const auto v = juce::String (i + 1);
                line ("smartValue" + v + ":" + n + ":" + texts.joinIntoString ("/"), e);
                for (size_t k = 0; k < fields.size(); ++k)
                    line ("smartField" + v + ":" + n + ":" + juce::String ((int) k) + ":" + texts[(int) k], *fields[k]);
            }
        }
    }
    return out;
}

/** The albums table: "albumColumn:<property>" per header cell and
    "albumRow:<n>:<title>" per row in view. */
juce::String describeAlbumsForTestProbe (tracks_db::AlbumsContentEditor& albums)
{
    juce::String out;
    auto& table = albums.getTable();
    auto& header = table.getHeader();
    const auto shown = table.getScreenBounds();
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const auto columnId = header.getColumnIdOfIndex (i, true);
        const auto cell = (header.getColumnPosition (i) + header.getScreenPosition()).getIntersection (shown);
        probeLine (out, "albumColumn:" + lube::getPropertyName (lube::Id ((uint64_t) (uint32_t) columnId)), cell, true);
    }
    auto* list = table.getViewport();
    const int rowHeight = table.getRowHeight();
    if (list == nullptr || rowHeight <= 0)
        return out;
    const auto& rows = albums.getRowsTable().getRows();
    const auto area = list->getViewArea();
    const auto origin = list->getScreenPosition();
    for (int64_t r = 0; r < rows.getSize().get() && r < 200; ++r)
    {
        const juce::Rectangle<int> bounds (origin.x, origin.y + (int) r * rowHeight - area.getY(), list->getWidth(), rowHeight);
        if (bounds.getBottom() > origin.y && bounds.getY() < origin.y + list->getHeight())
            probeLine (out, "albumRow:" + juce::String (r) + ":" + rows.getRowValue (lube::Index (r), lube::Id (tracks::property::album)).getPresentationText(),
                       bounds, true);
    }
    return out;
}
} // namespace

juce::String CollectionComponent::describeForTestProbe() const
{
    juce::String out;
    if (auto* header = dynamic_cast<TracksHeaderComponent*> (editor->getHeader()); header != nullptr && header->isShowing())
    {
        const auto origin = header->getScreenPosition();
        probeLine (out, "tracksTitle:" + header->getTitle(), header->getTitleArea() + origin, true);
        probeLine (out, "tracksSearch", header->getSearchField().getScreenBounds(), true);
        for (auto* toggle : { &header->getColumnToggle(), &header->getAlbumToggle() })
            if (toggle->isShowing())
                probeLine (out, "tracksToggle:" + toggle->getName() + (toggle->getToggleState() ? ":on" : ":off"), toggle->getScreenBounds(),
                           toggle->isEnabled());
    }
    auto& tree = editor->getTree();
    if (tree.isShowing() && tree.getRootItem() != nullptr)
        probeTreeItems (out, *tree.getRootItem(), tree);
    // A name being typed into the tree, with whether it has the keys yet.
    if (auto* nameEditor = tree.getRenameEditor(); nameEditor != nullptr && nameEditor->isShowing())
        probeLine (out, "treeNameEditor:" + nameEditor->getText(), nameEditor->getScreenBounds(), nameEditor->hasKeyboardFocus (false));
    if (nodeDockView.isShowing())
    {
        // Each entry's button where the dock's view shows it.
        const auto shown = nodeDockView.getController().getViewPort().getScreenBounds();
        probeLine (out, "dockView", shown, true);
        for (int i = 0; i < nodeDock.getNumEntries(); ++i)
            if (auto* button = nodeDock.getButton (i); button != nullptr && button->isVisible())
                if (const auto r = button->getScreenBounds().getIntersection (shown); ! r.isEmpty())
                    probeLine (out, "dockEntry:" + juce::String (i) + ":" + nodeDock.getEntryTitle (i), r, true);
    }
    if (autoPlaylist->isShowing())
    {
        // The autoplay bar: each button with its toggle state, the fade
        // time's label and slider.
        auto& bar = autoPlaylist->getControlBar();
        probeLine (out, "autoplayBar", bar.getScreenBounds(), bar.isEnabled());
        for (int i = 0; i < tracks_db::AutoPlaylistContentEditor::ControlBar::numButtons; ++i)
            if (auto* b = bar.getButton (i))
                probeLine (out, "autoplayButton:" + b->getName() + (b->getToggleState() ? ":on" : ":off"), b->getScreenBounds(),
                           b->isEnabled());
        probeLine (out, "autoplayLabel:" + bar.getLabel().getText(), bar.getLabel().getScreenBounds(), bar.getLabel().isEnabled());
        probeLine (out, "autoplaySlider:" + juce::String (bar.getSlider().getValue()), bar.getSlider().getScreenBounds(),
                   bar.getSlider().isEnabled());
        if (auto* controller = autoPlaylist->getController())
            probeLine (out, "autoplayFadeTime:" + juce::String (controller->getFadeTimeMs()), bar.getScreenBounds(), true);
        out << autoPlaylist->getTracks().describeForTestProbe();
    }
    if (albumsEditor != nullptr && albumsEditor->isShowing())
        out << describeAlbumsForTestProbe (*albumsEditor);
    if (trackList == nullptr)
        return out;
    if (smartList != nullptr)
        out << describeCriteriaPanel (smartList->getCriteriaPanel());
    auto& browser = trackList->getColumnBrowser();
    if (browser.isShowing())
        for (int i = 0; i < browser.getNumColumns(); ++i)
            if (auto* list = browser.getList (i))
            {
                const auto column = browser.getHeader (i)->columnNameInput.getValue();
                probeLine (out, "columnList:" + column, list->getScreenBounds(), true);
                // The entries in view, each with its text.
                auto& box = list->getList();
                const auto& values = list->getModel().getValues();
                const auto shown = box.getScreenBounds();
                for (int row = 0; row < values.size() && row < 200; ++row)
                {
                    const auto cell = box.getRowPosition (row, true) + box.getScreenPosition();
                    if (shown.intersects (cell))
                        probeLine (out, "columnEntry:" + column + ":" + values.get (row).getPresentationText(), cell.getIntersection (shown),
                                   true);
                }
            }
    auto& albums = trackList->getAlbumBrowser();
    if (albums.isShowing())
    {
        auto& bar = albums.getHeader();
        probeLine (out, "albumStripTitle:" + bar.getTitle(), bar.getScreenBounds(), true);
        if (auto* list = albums.getList())
        {
            // The tiles in view, each with its album's title.
            auto& strip = list->getStrip();
            const auto shown = strip.getScreenBounds();
            const auto values = albums.getAlbums();
            for (int i = 0; i < values.size() && i < 200; ++i)
            {
                auto* content = strip.getViewport().getViewedComponent();
                const auto tile = strip.getItemBounds (i) + (content != nullptr ? content->getScreenPosition() : strip.getScreenPosition());
                const auto* album = values.get (i).is<tracks::AlbumType>() ? values.get (i).get<tracks::AlbumType>() : nullptr;
                if (album != nullptr && shown.intersects (tile))
                    probeLine (out, "albumTile:" + juce::String (i) + ":" + album->getModel().title.getPresentationText(),
                               tile.getIntersection (shown), true);
            }
        }
    }
    return out + trackList->describeForTestProbe();
}

juce::String TracksContentEditor::describeForTestProbe() const
{
    juce::String out;
    if (! table.isShowing())
        return out;
    auto line = [&out] (const juce::String& id, juce::Rectangle<int> r, bool enabled) { probeLine (out, id, r, enabled); };
    auto& header = const_cast<TableEditor&> (table).getHeader();
    const auto* view = const_cast<pipes::RefConnectionPort<lube::ColumnsView>&> (columnsSource).getPointer();
    const auto shown = table.getScreenBounds();
    auto idOf = [view] (int columnId)
    {
        if (view != nullptr)
            for (auto id : view->getColumnIds())
                if ((uint32_t) id.get() == (uint32_t) columnId)
                    return id;
        return lube::Id ((uint64_t) (uint32_t) columnId);
    };
    auto nameOf = [view] (int columnId)
    {
        if (view != nullptr)
            for (auto id : view->getColumnIds())
                if ((uint32_t) id.get() == (uint32_t) columnId)
                    return lube::getPropertyName (id);
        return juce::String (columnId);
    };
    struct ShownColumn
    {
        lube::Id id;
        juce::String name;
        juce::Range<int> xs;   // on the screen, clipped to the table
    };
    std::vector<ShownColumn> shownColumns;
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const auto columnId = header.getColumnIdOfIndex (i, true);
        const auto cell = header.getColumnPosition (i) + header.getScreenPosition();
        const auto onScreen = cell.getIntersection (shown);
        line ("trackColumn:" + nameOf (columnId), onScreen.isEmpty() ? cell.withWidth (0) : onScreen, true);
        if (! onScreen.isEmpty())
            shownColumns.push_back ({ idOf (columnId), nameOf (columnId), onScreen.getHorizontalRange() });
        if (header.getSortColumnId() == columnId)
            line ("trackSort:" + nameOf (columnId) + (header.isSortedForwards() ? ":forwards" : ":backwards"),
                  onScreen.isEmpty() ? cell.withWidth (0) : onScreen, true);
    }
    const auto& rows = rowsTable->getRows();
    const auto count = rows.getSize().get();
    auto* list = const_cast<TableEditor&> (table).getViewport();
    const int rowHeight = table.getRowHeight();
    if (list == nullptr || rowHeight <= 0)
        return out;
    const auto area = list->getViewArea();
    const auto first = juce::jmax<int64_t> (0, area.getY() / rowHeight);
    const auto last = juce::jmin<int64_t> (count, (area.getBottom() + rowHeight - 1) / rowHeight);
    const auto origin = list->getScreenPosition();
    for (auto r = first; r < last; ++r)
    {
        auto row = rows.getRow (lube::Index (r));
        const auto title = row != nullptr ? row->getValue (lube::Id (tracks::property::name)).getPresentationText() : juce::String();
        const juce::Rectangle<int> bounds (origin.x, origin.y + (int) r * rowHeight - area.getY(), list->getWidth(), rowHeight);
        line ("trackRow:" + juce::String (r) + ":" + title, bounds, true);
        // Each cell in view with the text it shows, so that a check reads a
        // value where the DJ reads it.
        if (row != nullptr)
            for (const auto& column : shownColumns)
                line ("trackCell:" + juce::String (r) + ":" + column.name + ":" + row->getValue (column.id).getPresentationText(),
                      bounds.withLeft (column.xs.getStart()).withRight (column.xs.getEnd()), true);
    }
    // The selected track's enlarged cover while it floats over its cell.
    if (auto& preview = const_cast<TableEditor&> (table).getArtworkPreview(); preview.isShowing())
        line ("artworkPreview", preview.getScreenBounds(), true);
    return out;
}

//==============================================================================
//==============================================================================
/** The autoplay proxy's way to the autoplay list's view: its bar, and the
    list shown (the view ignores a node it shows and any other kind). */
struct CollectionComponent::ProxyEditor final : AutoPlayProxy::Editor
{
    explicit ProxyEditor (AutoPlaylistEditor& view) : editor (view) {}
    control::Controllable* getControlBar() override { return &editor.getControlBar(); }
    void showList (stuff::Node* node) override
    {
        if (node != nullptr)
            editor.setNode (node);
    }
    AutoPlaylistEditor& editor;
};

CollectionComponent::CollectionComponent (druvo::DeckAccess& decksToLoad, settings::SettingsManager* settings)
    : decks (decksToLoad), menuContext (decksToLoad), settingsManager (settings != nullptr ? settings : program::getSettings())
{
    nodeDockView.setShowHorizontalButtons (false);
    nodeDockView.setButtonSize (nodeDockButtonSize);
    addAndMakeVisible (nodeDockView);
    trackList = new TracksContentEditor (settingsManager);
    // The autoplay list has its own view, asked before the track lists'.
    autoPlaylist = new AutoPlaylistEditor (settingsManager);
    factory.addContentEditor (autoPlaylist);
    // The Music node's views show the track list editor with their own stages.
    factory.addContentEditor (new tracks_db::AllSamplesContentEditor (*trackList, trackList->getFilterPipeline()));
    factory.addContentEditor (new tracks_db::AllVideosContentEditor (*trackList, trackList->getFilterPipeline()));
    // Smart playlists are offered to their editor first; it shows the same
    // track list editor with the criteria panel under it.
    smartList = new tracks::SmartPlaylistContentEditor (*trackList);
    factory.addContentEditor (smartList);
    albumsEditor = new tracks_db::AlbumsContentEditor();
    factory.addContentEditor (albumsEditor);
    factory.addContentEditor (trackList);
    factory.addContentEditor (new stuff::DefaultRepositoryNodeContentEditor());
    factory.addHeader (new tracks_db::SpecificTracksHeaderComponent (settingsManager));
    factory.addHeader (new TracksHeaderComponent (settingsManager));
    factory.addHeader (new stuff::DefaultCollectionRepositoryNodeHeaderComponent (juce::Image()));
    factory.addTreeViewHeader (new FileTracksTreeViewHeaderComponent());
    factory.addTreeViewHeader (new ITracksTreeViewHeaderComponent (settingsManager));

    editor = std::make_unique<stuff::AtomicRepositoryEditor> (factory, settingsManager);
    editor->browserInput.connect (&nodeDock.browserOutput, false);
    editor->rootPathInput.connect (&nodeDock.rootPathOutput, false);
    editor->addChangeListener (this);
    addAndMakeVisible (*editor);

    // The deck listener follows decks A and B and, once wired, the
    // collection's prepare list.
    prepareListener.deckAInput.connect (&deckPorts[0], false);
    prepareListener.deckBInput.connect (&deckPorts[1], false);
    // The history recorder follows the same decks, the collection's
    // "History" node and the naming pattern.
    historyListener.deckAInput.connect (&deckPorts[0], false);
    historyListener.deckBInput.connect (&deckPorts[1], false);
    if (settingsManager != nullptr && settingsManager->findSetting (tracks_db::TracksDbSettingsProvider::historyNamingPattern) != nullptr)
        historyListener.namingPatternInput.setValue (settingsManager->getValue (tracks_db::TracksDbSettingsProvider::historyNamingPattern).getString());
    if (auto* registry = PlayerRegistry::getInstance())
        for (int k = 0; k < 2; ++k)
            deckPorts[k].setReference (registry->getPlayer (k));

    // Autoplay plays the collection's autoplay list on decks A and B; its
    // controls live on in the proxy whichever content editor is shown.
    AutoPlayController::setInstance (getAutoPlayController());
    AutoPlayController::addInstanceFollower (this, [this] { autoPlaylist->followInstalledController(); });
    if (auto* autoplay = AutoPlayController::instance())
    {
        autoplay->deckAInput.connect (&deckPorts[0], true);
        autoplay->deckBInput.connect (&deckPorts[1], true);
    }
    autoPlayProxy = std::make_unique<AutoPlayProxy>();
    proxyEditor = std::make_unique<ProxyEditor> (*autoPlaylist);
    autoPlayProxy->setEditor (proxyEditor.get());
    if (auto* centre = program::getControlCenter())
        centre->registerGlobalControls (*autoPlayProxy);

    addPort (&collectionInput);
    addPort (&editor->selectionUriInput);
    editor->selectionUriInput.setValue (stuff::Uri());

    auto* rack = TracksRackBrowsableContainer::getInstance();
    rack->addBrowsable (&trackList->getTable());
    rack->addBrowsable (&nodeDockView);
    rack->addBrowsable (&editor->getTreeWrapper());

    registerControls();
    // A list made without a name opens its name for typing in the tree.
    tracks::setRenameRequest ([safe = juce::Component::SafePointer<CollectionComponent> (this)] (stuff::Node& node)
    {
        core::Ref<stuff::Node> made (&node);
        juce::MessageManager::callAsync ([safe, made] { if (safe != nullptr) safe->openNameEditor (made, 20); });
    });
    if (settingsManager != nullptr)
        settingsManager->addListener (this);
}

CollectionComponent::~CollectionComponent()
{
    tracks::setRenameRequest (nullptr);
    autoPlayProxy.reset();
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
    removePort (&collectionInput);
    removePort (&editor->selectionUriInput);
    editor->removeChangeListener (this);
    if (auto* rack = TracksRackBrowsableContainer::getInstance())
    {
        rack->removeBrowsable (&trackList->getTable());
        rack->removeBrowsable (&nodeDockView);
        rack->removeBrowsable (&editor->getTreeWrapper());
    }
    if (collection != nullptr)
    {
        collection->saveDocks (nodeDock.getEntries());
        // At the end of the program the playing entries get their stop time
        // and those never played go, while the collection is still open.
        historyListener.closeSession();
    }
    detach();
    editor->browserInput.disconnect();
    editor->rootPathInput.disconnect();
    editor.reset();
    // The autoplay view outlives this body (the factory owns it): it lets go
    // of the controller before the controller goes.
    autoPlaylist->setController (nullptr);
    AutoPlayController::removeInstanceFollower (this);
    AutoPlayController::setInstance (nullptr);
    collection = nullptr;
}

void CollectionComponent::registerControls()
{
    setIdentity (control::TrackerFamily, trackerIndex, tracksRackName);
    const auto trigger = [this] (int id, const char* name, const char* label, bool hidden, std::function<void()> f)
    {
        addControl (id, new TriggerCall (std::move (f)), name, label, control::ControlInfo::Input, hidden);
    };
    const auto integer = [this] (int id, const char* name, const char* label, bool hidden, std::function<void (int)> f)
    {
        addControl (id, new IntegerCall (std::move (f)), name, label, control::ControlInfo::Input, hidden);
    };
    const auto text = [this] (int id, const char* name, const char* label, std::function<void (const juce::String&)> f)
    {
        addControl (id, new StringCall (std::move (f)), name, label, control::ControlInfo::Input, true);
    };
    integer (tracksBrowse, "TracksBrowse", "Browse Tracks", false, [this] (int s) { browseTracks (s); });
    integer (treeBrowse, "TreeBrowse", "Browse Tree", false, [this] (int s) { browseTree (s); });
    trigger (expandCollapseTree, "ExpandCollapseTree", "Expand/Collapse Tree", false, [this]
    {
        if (editor->getTreeWrapper().canBeActivated())
            editor->getTreeWrapper().performPrimaryAction();
    });
    integer (nodeDockBrowse, "NodeDockBrowse", "Browse NodeDock", false, [this] (int s) { browseNodeDock (s); });
    trigger (focusSpotlight, "FocusSpotlight", "Focus The Spotlight", false, [this]
    {
        if (auto* header = editor->getHeader())
            for (auto* child : header->getChildren())
                if (child->getName() == "AdvancedSpotlight")
                {
                    child->grabKeyboardFocus();
                    return;
                }
    });
    trigger (loadInPlayerA, "LoadInPlayerA", "Load in Player A", false, [this] { loadSelectionInPlayer (0, false, true, true); });
    trigger (loadInPlayerB, "LoadInPlayerB", "Load in Player B", false, [this] { loadSelectionInPlayer (1, false, true, true); });
    trigger (loadAudioInPlayerA, "LoadAudioInPlayerA", "Load Audio in Player A", true, [this] { loadSelectionInPlayer (0, false, true, false); });
    trigger (loadAudioInPlayerB, "LoadAudioInPlayerB", "Load Audio in Player B", true, [this] { loadSelectionInPlayer (1, false, true, false); });
    trigger (loadVideoInPlayerA, "LoadVideoInPlayerA", "Load Video in Player A", true, [this] { loadSelectionInPlayer (0, false, false, true); });
    trigger (loadVideoInPlayerB, "LoadVideoInPlayerB", "Load Video in Player B", true, [this] { loadSelectionInPlayer (1, false, false, true); });
    trigger (loadInPlayerAByForce, "LoadInPlayerAByForce", "Load in Player A By Force", true, [this] { loadSelectionInPlayer (0, true, true, true); });
    trigger (loadInPlayerBByForce, "LoadInPlayerBByForce", "Load in Player B By Force", true, [this] { loadSelectionInPlayer (1, true, true, true); });
    text (loadInPlayerAByDragHash, "LoadInPlayerAByDragHash", "Load in Player A By Drag Hash", [this] (const juce::String& k) { loadDragPayloadInPlayer (0, k, true); });
    text (loadInPlayerBByDragHash, "LoadInPlayerBByDragHash", "Load in Player BBy Drag Hash", [this] (const juce::String& k) { loadDragPayloadInPlayer (1, k, true); });
    text (loadAudioInPlayerAByDragHash, "LoadAudioInPlayerAByDragHash", "Load Audio only in Player A By Drag Hash", [this] (const juce::String& k) { loadDragPayloadInPlayer (0, k, false); });
    text (loadAudioInPlayerBByDragHash, "LoadAudioInPlayerBByDragHash", "Load Audio only in Player BBy Drag Hash", [this] (const juce::String& k) { loadDragPayloadInPlayer (1, k, false); });
    trigger (loadInActivePlayer, "LoadInActivePlayer", "Load in Active Player", false, [this] { loadSelectionInPlayer (druvo::DeckAccess::activeDeck, false, true, true); });
    integer (loadInSamplerCPad, "LoadInSamplerCPad", "Load in Sampler C Pad", false, [this] (int v) { loadSelectionInSampler (0, v); });
    integer (loadInSamplerDPad, "LoadInSamplerDPad", "Load in Sampler D Pad", false, [this] (int v) { loadSelectionInSampler (1, v); });
    integer (loadInActiveSamplerPad, "LoadInActiveSamplerPad", "Load in Active Sampler Pad", false, [this] (int v) { loadSelectionInSampler (2, v); });
    trigger (addToPrepare, "AddToPrepare", "Add to Prepare", false, [this] { addSelectionToList (false); });
    trigger (addToAutoPlay, "AddToAutoPlay", "Add to Autoplay", false, [this] { addSelectionToList (true); });
    addControlWithoutAccessor (selectionChanged, "SelectionChanged", "Selection Changed", false);
}

void CollectionComponent::setToolDock (juce::Component* dock)
{
    if (auto* tools = dynamic_cast<ToolDock*> (toolDock))
    {
        tools->rowsInput.disconnect();
        tools->selectionInput.disconnect();
    }
    if (toolDock != nullptr)
        removeChildComponent (toolDock);
    toolDock = dock;
    if (toolDock != nullptr)
        addAndMakeVisible (toolDock);
    // The dock's tools follow the rows selected in the browser.
    if (auto* tools = dynamic_cast<ToolDock*> (toolDock))
    {
        tools->rowsInput.connect (&selectedRowsOutput, true);
        tools->selectionInput.connect (&editor->selectionUriInput, true);
    }
    resized();
}

void CollectionComponent::resized()
{
    auto area = getLocalBounds();
    nodeDockView.setBounds (area.removeFromLeft (nodeDockWidth));
    if (toolDock != nullptr)
    {
        // The dock's own width, not what a narrower panel left it with.
        const auto* tools = dynamic_cast<const ToolDock*> (toolDock);
        toolDock->setBounds (area.removeFromRight (tools != nullptr ? tools->getWantedWidth() : toolDock->getWidth()));
    }
    editor->setBounds (area);
}

stuff::Uri CollectionComponent::getSelectionUri()
{
    // The track list shows the tracks of plain and smart lists; the autoplay
    // list has a track table of its own.
    const auto* shown = editor->getContentEditor();
    TracksContentEditor* tracks = shown == trackList || shown == smartList ? trackList
                                  : autoPlaylist != nullptr && shown == autoPlaylist ? &autoPlaylist->getTracks()
                                                                                     : nullptr;
    if (tracks == nullptr)
        return {};
    auto rows = tracks->getTable().getRows();
    if (rows == nullptr || rows->getSize().get() == 0)
        return {};
    if (tracks->getTable().getSourceSelection().getNumSelected().get() == 0)
        return {};
    return tracks->getTable().getSelectionUri();
}

void CollectionComponent::loadSelectionInPlayer (int deckIndex, bool force, bool withAudio, bool withVideo)
{
    if (! force && AutoPlayController::isInstalledBusy())
        return;
    const auto uri = getSelectionUri();
    if (! uri.isNull())
        decks.loadSelection (uri, deckIndex, { force, withAudio, withVideo });
}

void CollectionComponent::loadDragPayloadInPlayer (int deckIndex, const juce::String& payloadKey, bool withVideo)
{
    if (AutoPlayController::isInstalledBusy() || collection == nullptr)
        return;
    // Only a pool key holding a Uri loads: a raw path sent to this input by a
    // mapping or a skin is no payload.
    const auto payload = stuff::uriOfValue (stuff::DragAndDropDataPool::instance().get (payloadKey));
    if (payload.isNull())
        return;
    auto music = stuff::RepositoryRegistry::getNode (collection->getMusicUri());
    auto provider = stuff::NodeCommandProvider::getInstance();
    if (music == nullptr)
        return;

    // The pool pauses for the load, a bounded time: an analysis held by a
    // disk that stopped answering does not hold the window.
    const task::TaskManager::ScopedBoundedSuspend paused (program::getTaskManager(), "a drop on a deck");
    if (payload.getRoot() == collection->getDatabaseKey())
        decks.loadSelection (payload, deckIndex, { false, true, withVideo });
    else if (provider != nullptr)
        runAndDiscard (provider->getDropCommand (music.get(), payloadKey, 128, -1));
}

void CollectionComponent::loadSelectionInSampler (int samplerIndex, int padNumber)
{
    const auto uri = getSelectionUri();
    auto* hook = getLoadInSamplerHook();
    if (uri.isNull() || hook == nullptr)
        return;
    runAndDiscard ((*hook) (uri, samplerIndex, padNumber - 1));
}

void CollectionComponent::addSelectionToList (bool autoPlay)
{
    const auto uri = getSelectionUri();
    if (uri.isNull() || collection == nullptr)
        return;
    stuff::ExportRowsCommand transfer (uri, autoPlay ? collection->getAutoPlayListUri() : collection->getPrepareListUri());
    transfer.execute();
}

void CollectionComponent::browseTracks (int step)
{
    if (trackList->isShowing())
        trackList->getTable().browse (step);
}

void CollectionComponent::browseTree (int step)
{
    if (editor->getTreeWrapper().canBeActivated())
        editor->getTreeWrapper().browse (step);
}

void CollectionComponent::browseNodeDock (int step)
{
    if (nodeDock.isShowing())
        nodeDockView.browse (step);
}

bool CollectionComponent::getControlValue (const control::ControlAddress& address, control::ControlValue& value)
{
    if (address == control::ControlAddress (control::TrackerFamily, trackerIndex, (juce::uint8) nodeDockBrowse))
    {
        value = control::ControlValue::integer (nodeDock.getSelectedIndex());
        return true;
    }
    return control::Controlled::getControlValue (address, value);
}

control::Controllable* CollectionComponent::getNextControllable()
{
    if (autoPlayProxy == nullptr)
        return control::Controlled::getNextControllable();
    autoPlayProxy->setNextControllable (control::Controlled::getNextControllable());
    return autoPlayProxy.get();
}

void CollectionComponent::portsChanged()
{
    if (hasChanged (&editor->selectionUriInput))
    {
        // Read, so that the next change is told again.
        const auto uri = editor->selectionUriInput.getValue();
        selectedRowsOutput.setReference (uri.isNull() ? core::Ref<stuff::Rows>() : stuff::RepositoryRegistry::getQueriedRows (uri, true));
        broadcastSelectionChanged();
    }
    if (! hasChanged (&collectionInput))
        return;
    auto next = collectionInput.getReference();
    if (next.get() == collection.get())
        return;
    if (collection != nullptr)
    {
        collection->saveDocks (nodeDock.getEntries());
        detach();
    }
    collection = next;
    if (collection != nullptr)
        wire();
}

void CollectionComponent::openNameEditor (const core::Ref<stuff::Node>& node, int triesLeft)
{
    // Only the tree showing the node's collection opens its name: a list made
    // in another collection (a migration's target, which is closed and opened
    // anew afterwards) must not become the browser's node, which would then
    // outlive its repository.
    if (node == nullptr || collection == nullptr || node->getRepository() == nullptr
        || node->getRepository() != collection->getCollectionRepository())
        return;
    auto& tree = editor->getTree();
    auto* item = dynamic_cast<stuff::NodeTreeItem*> (tree.getSelectedItem (0));
    if (item != nullptr && item->getNode().get() == node.get() && tree.isShowing())
    {
        tree.scrollToKeepItemVisible (item);
        tree.showRenameEditor (*item);
        return;
    }
    if (item == nullptr || item->getNode().get() != node.get())
        if (auto* browser = tree.getBrowser())
            browser->setCurrentNode (node);
    // The tree shows the new node once its folder has read it again.
    if (triesLeft > 0)
        juce::Timer::callAfterDelay (50, [safe = juce::Component::SafePointer<CollectionComponent> (this), node, triesLeft]
                                     { if (safe != nullptr) safe->openNameEditor (node, triesLeft - 1); });
}

void CollectionComponent::wire()
{
    ++wirings;
    // Entries that do not read as a Uri are dropped; a list of none left
    // gives the default entries.
    stuff::NodeLinkList stored, links;
    collection->loadDocks (stored);
    for (int i = 0; i < stored.size(); ++i)
        if (! stored[i].uri.isNull())
            links.add (stored[i]);
    if (links.isEmpty())
        collection->addDefaultDocks (links);
    // The album stage of the track lists finds its albums in the "Albums" rows.
    trackList->getFilterPipeline().albumRowsInput.setReference (collection->getAlbumsRows());
    if (auto* sections = InfoSectionFactory::getInstance())
        sections->rowsPort.setReference (collection->getAlbumsRows());
    nodeDock.setEntries (links);
    collection->addListener (&iTunesFollower);
    prepareListener.nodeInput.setReference (collection->getPrepareNode());
    historyListener.historyRootInput.setReference (collection->getHistoryNode());
    if (auto* autoplay = AutoPlayController::instance())
        autoplay->list.setReference (collection->getAutoPlayRows());
    autoPlayProxy->collectionInput.setReference (collection.get());
    autoPlaylist->followInstalledController();
    createDefaultSmartlists (collection->getDatabaseKey());
}

void CollectionComponent::detach()
{
    trackList->getFilterPipeline().albumRowsInput.setReference (nullptr);
    if (auto* sections = InfoSectionFactory::getInstance())
    {
        // The Info sections let go of the tracks of the collection that goes.
        sections->releaseRows();
        sections->rowsPort.setReference (nullptr);
    }
    prepareListener.nodeInput.setReference (nullptr);
    historyListener.clearPending();
    historyListener.historyRootInput.setReference (nullptr);
    if (auto* autoplay = AutoPlayController::instance())
        autoplay->list.setReference (nullptr);
    if (autoPlayProxy != nullptr) // the proxy goes first when the panel goes
        autoPlayProxy->collectionInput.setReference (nullptr);
    if (collection != nullptr)
        collection->removeListener (&iTunesFollower);
    nodeDock.clear();
}

void CollectionComponent::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == tracks_db::TracksDbSettingsProvider::historyNamingPattern)
        historyListener.namingPatternInput.setValue (manager.getValue (id).getString());
    if (id != resizerBarPositionSetting)
        return;
    const int v = manager.getValue (id).getInt();
    const int current = editor->getResizerBar().getX();
    if (v != current && v > 0 && v < editor->getWidth())
    {
        editor->getLayout().setItemPosition (1, v);
        editor->resized();
    }
}

void CollectionComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (settingsManager != nullptr && settingsManager->findSetting (resizerBarPositionSetting) != nullptr)
        settingsManager->setValue (resizerBarPositionSetting, settings::PropertyValue ((int32_t) editor->getResizerBar().getX()));
}
} // namespace gorvi
