#pragma once

#include "system/ProgramLauncher.h"

#include <QStringList>

// Starts programs with QProcess, never through a shell: the command line is split into the program and its
// arguments as QProcess::splitCommand does (double quotes group, tripled quotes give a literal quote), and
// nothing in it is expanded or interpreted.
class ProcessLauncher : public ProgramLauncher {
public:
    struct Command {
        QString program;
        QStringList arguments;
    };

    bool startDetached(const QString& commandLine) override;

    // The program and arguments a command line names. A line not starting with a quote may name a program
    // whose path holds spaces without quoting it, as a path picked in the file dialog does: the shortest
    // run of its words that is an existing file is then the program and the rest are split into arguments.
    static Command split(const QString& commandLine);
};
