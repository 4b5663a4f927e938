#include "WindowPlacement.h"

#include "SettingsStore.h"

namespace {

const QString Section = QStringLiteral("Settings");

void read(const SettingsStore& store, const char* key, int& field) {
    const auto text = store.value(Section, QLatin1String(key));
    if (!text)
        return;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    if (ok)
        field = v;
}

void write(SettingsStore& store, const char* key, int value) {
    store.setValue(Section, QLatin1String(key), QString::number(value));
}

} // namespace

WindowPlacement WindowPlacement::load(const SettingsStore& store) {
    WindowPlacement p;
    read(store, "MainLeft", p.MainLeft);
    read(store, "MainTop", p.MainTop);
    read(store, "MainWidth", p.MainWidth);
    read(store, "MainHeight", p.MainHeight);
    read(store, "WindState", p.WindState);
    read(store, "PicDivider", p.PicDivider);
    if (p.WindState < 0 || p.WindState > 2)
        p.WindState = 2;
    // Without the key, a window stored maximised comes back maximised, anything else normal.
    p.restoreState = p.WindState == 2 ? 2 : 0;
    read(store, "RestoreState", p.restoreState);
    if (p.restoreState != 2 && p.WindState != 2)
        p.restoreState = 0;
    else
        p.restoreState = 2;
    return p;
}

void WindowPlacement::store(SettingsStore& store, bool withEdges) const {
    write(store, "WindState", WindState);
    if (withEdges) {
        write(store, "MainLeft", MainLeft);
        write(store, "MainTop", MainTop);
        write(store, "MainWidth", MainWidth);
        write(store, "MainHeight", MainHeight);
    }
    write(store, "PicDivider", PicDivider);
    write(store, "RestoreState", restoreState);
}
