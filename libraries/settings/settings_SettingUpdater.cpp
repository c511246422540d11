#include <settings/settings_SettingUpdater.h>

namespace settings
{
SettingUpdater::SettingUpdater()
{
    addPort (&text);
}

SettingUpdater::~SettingUpdater()
{
    removePort (&text);
}

void SettingUpdater::portsChanged()
{
    target.update();
    text.update();

    // A target that was never given, or whose value is gone, is not written.
    if (auto* value = target.getPropertyValue())
        value->setFromString (text.getValue());
}
} // namespace settings
