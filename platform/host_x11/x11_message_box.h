// x11_message_box.h -- a small modal box drawn with Xlib on a display connection of its own.
#pragma once

#include <string_view>

#include "platform/host.h"

namespace dovrin {

// Any thread. Holds the caller until a button is chosen; `owner` (0 for none) is the game's window.
// CannotShow when no display can be opened.
MessageAnswer show_message_box(unsigned long owner, std::string_view title, std::string_view text,
                               MessageButtons buttons);

}  // namespace dovrin
