#pragma once

#include <QString>

#include <functional>
#include <optional>

// The version texts of the 1-Wire layer the about box shows. The program asks the layer itself (Get_Version and
// TMGetTypeVersion); tests give their own answers. A missing answer is nothing.
struct DriverVersions {
    std::function<std::optional<QString>()> driver;
    std::function<std::optional<QString>(int portType)> adapter;

    // Texts are cut at their first NUL and at the driver's 150 characters.
    static QString cut(const QString& text);
    static DriverVersions fromOneWireLayer();
};
