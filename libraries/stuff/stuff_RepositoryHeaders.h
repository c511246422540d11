#pragma once

// The plain header bands above a repository's content: a titled header, the
// node header (the node's icon, its name and its number of rows, kept
// current) and the collection's catch-all node header with a centred
// picture.

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryEditor.h>

#include <babylon/babylon_LocalisationListener.h>

namespace stuff
{
/** A 25-pixel band with a title, translated when drawn: bold, 0.6 of the
    height, in (5, 0, width - 5, height), on the repository look-and-feel's
    header background. */
class DefaultRepositoryHeaderComponent : public juce::Component, private babylon::LocalisationListener
{
public:
    explicit DefaultRepositoryHeaderComponent (const juce::String& title = {});

    virtual int getPreferredHeight() { return 25; }
    /** Stores and repaints a title that differs. */
    void setTitle (const juce::String& newTitle);
    const juce::String& getTitle() const noexcept { return title; }
    void paint (juce::Graphics& g) override;

private:
    void languageChanged (babylon::Localisation&) override { repaint(); }

    juce::String title;
};

/** The browser's header of any node: its first icon, then "name (n tracks)",
    "name (one track)", or the name alone for a node without rows. Follows
    the node's name and its rows. */
class DefaultRepositoryNodeHeaderComponent : public RepositoryNodeHeaderComponent,
                                             protected NodeListener,
                                             protected RowsListener,
                                             private babylon::LocalisationListener
{
public:
    DefaultRepositoryNodeHeaderComponent();
    ~DefaultRepositoryNodeHeaderComponent() override;

    /** Takes every node, none included (which keeps the icon and empties the
        title). */
    bool setNode (AtomicRepositoryEditor& editor, Node* node) override;
    void detachNode() override;

    /** Where the icon and the title are drawn: (4, 0, width - 4, height). */
    virtual juce::Rectangle<int> getContentBounds() const;
    /** Recomputes the title; repaints when it changed. */
    virtual void updateTitle();

    const juce::String& getTitle() const noexcept { return title; }
    /** "name", "name (one track)" or "name (n tracks)". */
    static juce::String titleFor (const juce::String& name, int64_t rows);

    void paint (juce::Graphics& g) override;

protected:
    Node* getNode() const noexcept { return node.get(); }

    void nameChanged (Node*, const juce::String&) override { updateTitle(); }
    void rowsChanged (Rows*) override { updateTitle(); }
    void rowsAdded (Rows*, const lube::IdSelection&) override { updateTitle(); }
    void rowsRemoved (Rows*, const lube::IdSelection&) override { updateTitle(); }

private:
    void languageChanged (babylon::Localisation&) override;
    void forgetNode();

    core::Ref<pipes::RefCountedDrawable> icon;
    core::Ref<Node> node;
    core::Ref<Rows> rows;
    core::Ref<NodeRows> heard;
    juce::String title;
};

/** The collection browser's last header, for every node no other header
    takes: the node header with a picture drawn centred over it (a null
    picture draws nothing). */
class DefaultCollectionRepositoryNodeHeaderComponent : public DefaultRepositoryNodeHeaderComponent
{
public:
    explicit DefaultCollectionRepositoryNodeHeaderComponent (const juce::Image& image);
    void paint (juce::Graphics& g) override;

private:
    juce::Image image;
};
}
