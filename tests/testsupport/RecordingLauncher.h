#pragma once

#include "system/ProgramLauncher.h"

#include <QStringList>

// Keeps the command lines it was asked to start; starts nothing.
class RecordingLauncher : public ProgramLauncher {
public:
    bool startDetached(const QString& commandLine) override {
        commandLines.append(commandLine);
        return succeed;
    }
    QStringList commandLines;
    // What startDetached() answers.
    bool succeed = true;
};
