#pragma once

#include "CommandLine.h"
#include "Options.h"

#include <QString>

#include <functional>

class SettingsStore;
class SingleInstance;

// The first half of the program start, up to the main window: single instance, conversion of old settings
// files, the help box, the options, the splash and the switches. The caller loads the humidity table and
// opens the window when the outcome is Run.
class StartSequence {
public:
    enum class Outcome { ActivatedRunning, HelpShown, Run };

    struct Environment {
        SingleInstance* instance = nullptr; // nullptr: no single-instance rule (tool-less tests)
        const SettingsStore* store = nullptr;
        QString programFolder;
        std::function<void()> convertOldSettings;
        // A message box with the information icon and its own caption.
        std::function<void(const QString& caption, const QString& text)> showHelpBox;
        std::function<void()> showSplash;
    };

    struct Result {
        Outcome outcome = Outcome::Run;
        Options options;
        bool windowsFontSwitch = false;
        QString helpFile;
    };

    static const QString HelpCaption;
    static QString helpText();

    static Result run(const CommandLine& commandLine, const Environment& environment);
};
