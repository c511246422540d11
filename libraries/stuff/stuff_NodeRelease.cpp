#include <stuff/stuff_NodeRelease.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace stuff
{
namespace
{
struct TreeRelease
{
    /** The nodes on the way down from the root to the one taken next. */
    std::vector<core::Ref<Node>> path;
    double sliceMs = 10.0;

    /** False once the whole tree has gone. */
    bool releaseSlice()
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + sliceMs;
        // At least one step a turn, however short the slice.
        for (bool first = true; ! path.empty() && (first || juce::Time::getMillisecondCounterHiRes() < until); first = false)
        {
            auto& node = path.back();
            if (const int n = node->getNumChildren(); n > 0)
            {
                // Down to the last child first: it leaves its parent's list
                // from the end.
                path.push_back (node->getChild (n - 1));
                continue;
            }
            auto leaf = std::move (node);
            path.pop_back();
            // A list that does not let it go is emptied whole: the walk
            // never comes back to the same child.
            if (! path.empty() && ! path.back()->removeChild (leaf.get(), false))
                path.back()->clearChildren (false);
            // Freed here, with its rows, unless another holds it.
            leaf = nullptr;
        }
        return ! path.empty();
    }

    static void post (std::shared_ptr<TreeRelease> release)
    {
        juce::MessageManager::callAsync ([release]
                                         {
                                             if (release->releaseSlice())
                                                 post (release);
                                         });
    }
};
} // namespace

void releaseTreeInSlices (core::Ref<Node> root, double sliceMs)
{
    if (root == nullptr)
        return;
    auto release = std::make_shared<TreeRelease>();
    release->sliceMs = sliceMs;
    release->path.push_back (std::move (root));
    // Without a message loop, the message is never posted and the tree goes with it.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        release->sliceMs = 1.0e9;
        release->releaseSlice();
        return;
    }
    TreeRelease::post (std::move (release));
}
} // namespace stuff
