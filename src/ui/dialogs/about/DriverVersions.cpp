#include "DriverVersions.h"

#include "onewire/Tmex.h"

QString DriverVersions::cut(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return (nul >= 0 ? text.left(nul) : text).left(150);
}

DriverVersions DriverVersions::fromOneWireLayer() {
    DriverVersions v;
    v.driver = []() -> std::optional<QString> { return Get_Version(); };
    v.adapter = [](int portType) -> std::optional<QString> {
        const TMVersionResult r = TMGetTypeVersion(static_cast<std::int16_t>(portType));
        if (!r.ok())
            return std::nullopt;
        return r.text;
    };
    return v;
}
