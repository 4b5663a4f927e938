#pragma once

#include "StartupEntry.h"

// orvalis.desktop in the autostart folder of the XDG desktops ($XDG_CONFIG_HOME/autostart).
class XdgAutostartEntry : public StartupEntry {
public:
    XdgAutostartEntry(QString autostartFolder, QString executable);

    // True when the main group names a program and neither Hidden nor GNOME's enabled flag switches it off.
    bool exists() const override;
    void write() override;
    void remove() override;

    QString filePath() const;
    // The user's autostart folder.
    static QString defaultFolder();
    // The Exec value that runs program with no arguments: quoted and escaped as the Desktop Entry format asks,
    // so spaces, quotes, '$', '%' and backslashes in the path stay part of the path.
    static QString execValue(const QString& program);
    // The program an Exec value starts; empty when the value is empty or not one well-formed argument list.
    static QString programOf(const QString& execValue);

private:
    QString execLine() const;

    QString m_folder;
    QString m_executable;
};
