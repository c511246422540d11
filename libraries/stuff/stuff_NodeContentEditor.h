#pragma once

// The content a node makes for itself: a surface with the node on a port,
// and, where it has one, the title bar its host shows above it.

#include <stuff/stuff_RowFilterStages.h>

#include <lube/objects/lube_Surface.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>

namespace stuff
{
class NodeContentEditor : public lube::CustomSurface<juce::Component>, public pipes::PortHolder
{
public:
    NodeContentEditor();
    ~NodeContentEditor() override;

    juce::String getPortHolderName() const override { return "NodeContentEditor"; }

    /** What the host shows as this editor's title bar; none here. The
        editor never makes it its own child. */
    virtual juce::Component* getTitleBar() { return nullptr; }

    pipes::Input<NodePort> nodeInput;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeContentEditor)
};
}
