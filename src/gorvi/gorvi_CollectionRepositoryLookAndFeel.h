#pragma once

// The look-and-feel of the whole collection panel: the browser's drawing
// with its dark colour scheme. The program's start-up makes it the
// framework's default look-and-feel, so every window and widget without a
// look-and-feel of its own (the browser, its menus, questions and tree)
// draws with it.

#include <gorvi/gorvi_RepositoryLookAndFeel.h>

namespace gorvi
{
class CollectionRepositoryLookAndFeel : public RepositoryLookAndFeel
{
public:
    CollectionRepositoryLookAndFeel();
    ~CollectionRepositoryLookAndFeel() override;

    /** A square box at the left (at most 20 px, 2 px inside the height), lit
        under the mouse; its inner square filled while on; the text beside. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool mouseOver, bool down) override;

    /** A new collection look-and-feel with every colour set on this one. */
    std::unique_ptr<skarn::FrameworkLookAndFeel> clone() const override;

    /** The text grey of the scheme. */
    static constexpr juce::uint32 textGrey = 0xFFE6E6E6;
};
} // namespace gorvi
