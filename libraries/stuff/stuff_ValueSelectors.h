#pragma once

// Lists of values that the user selects from, wired through ports: values,
// the selection to show and the list's settings come in; the rows the user
// selected go out, 100 ms after the last change, on selectedRowsPort and
// lastSelectedRowPort. A selection that comes in is shown, never sent out.

#include <lube/table/lube_ValuesListBoxModel.h>
#include <lube/types/lube_ValuesPort.h>

#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPairPort.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_SelectionPort.h>
#include <pipes/pipes_StringPort.h>

#include <skarn/skarn_DelayedActionListener.h>
#include <skarn/skarn_FocusChangeRefresher.h>
#include <skarn/skarn_ScrollBox.h>

namespace stuff
{
class VerticalValueSelector : public juce::Component,
                              public skarn::DelayedActionListener,
                              public juce::Button::Listener,
                              public pipes::ComponentPortHolder
{
public:
    explicit VerticalValueSelector (lube::ValuesListBoxModel& model);
    ~VerticalValueSelector() override;

    void resized() override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "VerticalValueSelector"; }
    void handleDelayedAction (const juce::String& message) override;
    /** Messages that the list sent while the selector was not listening
        (during a content update) arrive later: they are dropped. */
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override {}

    /** Deselects every row; the change goes out like a user's. */
    void deselectAllRows();

    skarn::VerticalScrollBox& getList() noexcept { return list; }
    lube::ValuesListBoxModel& getModel() noexcept { return model; }

    pipes::Input<pipes::StringPort> titleInput;
    pipes::Input<lube::ValuesPort> valuesInput;
    pipes::Input<pipes::SelectionPort> selectionInput;
    pipes::Input<pipes::IntPort> rowHeightInput;
    pipes::Input<pipes::BoolPort> multipleSelectionInput;
    pipes::Input<pipes::SelectionPort> selectedRowsPort;
    pipes::Input<pipes::IntPort> lastSelectedRowPort;

private:
    lube::ValuesListBoxModel& model;
    skarn::VerticalScrollBox list { "verticalScroll", nullptr };
    uint64_t messagesToDrop = 0;
    skarn::FocusChangeRefresher refresher { *this };
};

class HorizontalValueSelector : public juce::Component,
                                public skarn::DelayedActionListener,
                                public juce::Button::Listener,
                                public pipes::ComponentPortHolder
{
public:
    static constexpr int titleButtonWidth = 25;

    explicit HorizontalValueSelector (lube::ValuesListBoxModel& model);
    ~HorizontalValueSelector() override;

    void resized() override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "HorizontalValueSelector"; }
    void handleDelayedAction (const juce::String& message) override;
    /** The title button deselects every item. */
    void buttonClicked (juce::Button*) override;

    void deselectAllRows();
    /** An ancestor was shown or hidden: changes that waited arrive now. */
    void recheckShowing() { checkShowing(); }

    skarn::HorizontalScrollBox& getStrip() noexcept { return strip; }
    juce::TextButton* getTitleButton() const noexcept { return titleButton; }

    pipes::Input<pipes::StringPort> titleInput;
    pipes::Input<lube::ValuesPort> valuesInput;
    pipes::Input<pipes::SelectionPort> selectionInput;
    pipes::Input<pipes::IntPort> itemWidthInput;
    pipes::Input<pipes::IntPairPort> itemInsetsInput;
    pipes::Input<pipes::BoolPort> multipleSelectionInput;
    pipes::Input<pipes::SelectionPort> selectedRowsPort;
    pipes::Input<pipes::IntPort> lastSelectedRowPort;

private:
    juce::TextButton* titleButton = nullptr;
    lube::ValuesListBoxModel& model;
    skarn::HorizontalScrollBox strip { "horizontalScroll", nullptr };
    skarn::FocusChangeRefresher refresher { *this };
};
}
