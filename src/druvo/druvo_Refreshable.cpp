#include <druvo/druvo_Refreshable.h>

namespace druvo
{
Refreshable::Refreshable (const juce::String& n, bool registerNow) : registered (registerNow), name (n) {}

Refreshable::~Refreshable()
{
    registered = false;
}

void Refreshable::refresh (double)
{
    if (auto* c = getComponent(); c != nullptr && c->isShowing())
        c->repaint();
}

void Refreshable::setRefreshing (bool on) noexcept
{
    continuous = on;
    if (on)
        due = true;
}

void Refreshable::refreshNow()
{
    due = false;
    refresh (0.0);
}
}
