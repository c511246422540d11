#include "quorvel_BuiltInControllers.h"

#include "quorvel_EmbeddedFiles.h"

#include <control/control_ControllerFactory.h>

#include <cstring>

QUORVEL_DECLARE_EMBEDDED_FILES (controllerResources)

namespace quorvel
{
namespace
{
const detail::controllerResourcesEntry* findControllerResource (const char* name)
{
    for (int i = 0; i < detail::controllerResourcesCount; ++i)
        if (std::strcmp (detail::controllerResources[i].name, name) == 0)
            return &detail::controllerResources[i];
    return nullptr;
}
} // namespace

void installBuiltInControllers (control::ControllerFactory& factory)
{
    if (const auto* icon = findControllerResource ("default-icon.png"))
        control::ControllerInfo::setDefaultIconData (icon->data, icon->size);
    if (const auto* overlay = findControllerResource ("builtin-overlay.svg"))
        control::BuiltinController::setOverlayData (overlay->data, overlay->size);

    std::vector<control::ControllerFactory::BuiltinText> layouts;
    for (const auto* name : { "PC Desktop Keyboard.mappings", "PC Laptop Keyboard.mappings" })
        if (const auto* layout = findControllerResource (name))
            layouts.push_back ({ reinterpret_cast<const char*> (layout->data), layout->size });
    factory.setBuiltinKeyboardLayouts (std::move (layouts));
}
}
