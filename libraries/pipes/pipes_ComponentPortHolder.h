#pragma once

#include <pipes/pipes_PortHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace pipes
{
/** A port holder for a window component: changes wait while the component is
    not showing and are delivered together when it shows again. */
class ComponentPortHolder : public PortHolder, public juce::ComponentListener
{
public:
    explicit ComponentPortHolder (juce::Component& component);
    ~ComponentPortHolder() override;

    juce::Component& getComponent() const noexcept { return *component; }
    bool isPending() const noexcept { return pending; }

    /** The framework tells a component only of its own visibility: when an
        ancestor is shown or hidden, its owner asks every holder of the
        components inside it to check again (and deliver what waits). */
    static void checkShowingInside (juce::Component& root);

    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

protected:
    void handleAsyncUpdate() override;

    /** Whether the component shows on screen now. */
    virtual bool isComponentShowing() const;

    /** Checks again whether the component shows (done by the component
        callbacks); when it now shows and changes wait, delivers them. */
    void checkShowing();

private:
    juce::Component* component;
    bool pending = false;
    bool showing = false;
};
}
