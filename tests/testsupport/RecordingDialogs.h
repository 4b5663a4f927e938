#pragma once

#include "DialogLauncher.h"

#include <QStringList>

// Notes every dialog the window would open; none opens.
class RecordingDialogs : public DialogLauncher {
public:
    QStringList opened;
    void showSplash() override { opened << QStringLiteral("splash"); }
    void showSettings(QWidget*) override { opened << QStringLiteral("settings"); }
    void showObjectManager(QWidget*, const QString& key) override { opened << QStringLiteral("objects ") + key; }
    void showGraphSettings(QWidget*) override { opened << QStringLiteral("graph"); }
    void showAbout(QWidget*) override { opened << QStringLiteral("about"); }
    void showHelpContents(QWidget*) override { opened << QStringLiteral("help contents"); }
    void showHelpSearch(QWidget*) override { opened << QStringLiteral("help search"); }
};
