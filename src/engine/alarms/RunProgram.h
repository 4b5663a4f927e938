#pragma once

#include <QString>

class ProgramLauncher;

// Starts the command line of an alarm or of a property page's "!" button: blanks at both ends are dropped and
// an empty line starts nothing. Nothing waits for the program; a failure to start is only logged.
void RunProgram(ProgramLauncher& launcher, const QString& path);
