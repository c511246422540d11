#pragma once

namespace settings
{
class SettingsManager;

/** A settings listener that may outlive its manager: a listener that also
    derives from this class hears the manager's destruction while it is still
    registered, and must forget the manager then. The listener must derive
    from it publicly, as the manager finds it by a cast. */
class SettingsManagerWatcher
{
public:
    virtual ~SettingsManagerWatcher() = default;
    virtual void settingsManagerDeleted (SettingsManager& manager) = 0;
};
} // namespace settings
