#pragma once

// The controller data compiled into the program (resources/controllers): the
// two keyboard layouts, the default controller icon and the mark of built-in
// controllers, handed to the control library at the control set-up.

namespace control { class ControllerFactory; }

namespace quorvel
{
/** Installs the default icon, the built-in mark and the keyboard layouts
    ("PC Desktop Keyboard" first). Message thread, before the keyboard list
    is first used. */
void installBuiltInControllers (control::ControllerFactory& factory);
}
