#pragma once

#include <QString>
#include <QStringList>

// The switches of the command line. The program's own switches are found anywhere in the text, as substrings
// and without regard to case ("/default", "xMINIMIZEx"); "?" anywhere asks for the help box. Our additions
// "--home DIR" and "--demo" are whole arguments and are taken out before the search, so a folder name cannot
// turn a switch on.
struct CommandLine {
    bool help = false;
    bool defaults = false;
    bool noSplash = false;
    bool minimize = false;
    bool windowsFont = false;
    bool demo = false;
    QString home;

    // arguments without the program name
    static CommandLine parse(const QStringList& arguments);
};
