#pragma once

// A vertical stack of titled sections whose contents open and close by a
// click on their title; which are open is saved to and restored from XML
// ("sections" with one "OPEN" child, "id", per open section).

#include <skarn/skarn_HeaderComponent.h>

#include <memory>
#include <vector>

namespace skarn
{
class RetractableComponentList;

class RetractableHeaderComponent : public HeaderComponent
{
public:
    RetractableHeaderComponent (const juce::String& title, RetractableComponentList& owner, int sectionIndex);

    int getSectionIndex() const noexcept { return sectionIndex; }
    /** The header, then while the mouse is over it a triangle of side 0.3 x
        its height: pointing up when open, down when closed. */
    void paint (juce::Graphics& g) override;

private:
    RetractableComponentList& owner;
    int sectionIndex;
};

class RetractableComponentList : public juce::Component
{
public:
    RetractableComponentList();
    ~RetractableComponentList() override;

    virtual int getHeaderHeight() { return 25; }
    virtual void sectionToggled (int sectionIndex) { juce::ignoreUnused (sectionIndex); }

    /** The content is not owned; it starts closed. */
    void addSection (const juce::String& id, const juce::String& title, juce::Component* content);
    void clear();
    int getNumSections() const noexcept { return (int) contents.size(); }
    juce::Component* getSection (int index) const;
    RetractableHeaderComponent* getHeader (int index) const;
    void setSectionTitle (int index, const juce::String& title);
    bool isSectionOpen (int index) const;
    void setSectionOpen (int index, bool open);
    void toggleSection (int index);

    /** "sections" with an "OPEN" child for each of the ids naming an open
        section, in the ids' order. */
    std::unique_ptr<juce::XmlElement> saveState (const juce::StringArray& ids) const;
    /** Opens the section named by each child's "id" (none are closed). */
    void restoreState (const juce::XmlElement& state);

    void layout();
    void resized() override;

private:
    struct HeaderMouseListener : juce::MouseListener
    {
        explicit HeaderMouseListener (RetractableComponentList& l) : list (l) {}
        void mouseUp (const juce::MouseEvent& event) override;
        RetractableComponentList& list;
    };

    int parentWidth() const;

    std::vector<std::unique_ptr<RetractableHeaderComponent>> headers;
    std::vector<juce::Component*> contents;
    juce::StringArray ids;
    std::vector<bool> open;
    HeaderMouseListener headerListener { *this };
};
}
