#include "Ds2490Notice.h"

#include <mutex>
#include <set>

namespace onewire {

namespace {
struct Hub {
    std::mutex mutex;
    Ds2490NoticeHandler handler;
    std::set<Ds2490Notice> reported;
};
Hub& hub() {
    static Hub h;
    return h;
}
} // namespace

void setDs2490NoticeHandler(Ds2490NoticeHandler handler) {
    std::lock_guard lock(hub().mutex);
    hub().handler = std::move(handler);
    hub().reported.clear();
}

void reportDs2490Notice(Ds2490Notice notice) {
    Ds2490NoticeHandler handler;
    {
        std::lock_guard lock(hub().mutex);
        if (!hub().reported.insert(notice).second)
            return;
        handler = hub().handler;
    }
    if (handler)
        handler(notice);
}

void clearDs2490Notices() {
    std::lock_guard lock(hub().mutex);
    hub().reported.clear();
}

QString ds2490UdevRulePath() {
    return QStringLiteral("/usr/lib/udev/rules.d/60-orvalis-ds9490.rules");
}

QString ds2490NoticeText(Ds2490Notice notice) {
    switch (notice) {
    case Ds2490Notice::NotFound:
        return QStringLiteral("no DS2490 was found: plug in the DS9490 (USB 04FA:2490) or check the port number");
    case Ds2490Notice::NoPermission:
        return QStringLiteral("the DS9490 (USB 04FA:2490) may not be opened by this user: install the udev rule %1 "
                              "(after a build from source, copy it from packaging/ to /etc/udev/rules.d), then plug "
                              "the adapter in again")
            .arg(ds2490UdevRulePath());
    }
    return {};
}

} // namespace onewire
