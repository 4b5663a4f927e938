#pragma once

#include <QString>

#include <functional>

namespace onewire {

// What the DS9490 adapter tells its user when it cannot open the device, beyond the "port not available" of the
// start: the facade's callers put it where the user reads (the tool on stderr, the program in its event list).
enum class Ds2490Notice {
    NotFound,     // no DS2490 is plugged in, or fewer than the port number asks for
    NoPermission, // a DS2490 is there but this user may not open it
};

// A notice is reported once; the same notice again only after the adapter was opened in between. The handler
// runs on the thread that opens the adapter. An empty handler drops notices.
using Ds2490NoticeHandler = std::function<void(Ds2490Notice)>;
void setDs2490NoticeHandler(Ds2490NoticeHandler handler);
void reportDs2490Notice(Ds2490Notice notice);
void clearDs2490Notices();

// One line for a console.
QString ds2490NoticeText(Ds2490Notice notice);
// Where the program's package installs the udev rule that gives the user at the machine access to a DS9490.
QString ds2490UdevRulePath();

} // namespace onewire
