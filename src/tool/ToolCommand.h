#pragma once

#include <QStringList>

#include <functional>

// A subcommand of orvalis-tool. Each command lives in a source file of its own and registers itself with a
// static ToolCommandRegistration; main() dispatches on the first argument.
struct ToolCommand {
    QString name;    // "settings", "read", ...
    QString summary; // one line for the command list
    // Arguments after the command name; returns the exit status.
    std::function<int(const QStringList& arguments)> run;
};

class ToolCommandRegistration {
public:
    explicit ToolCommandRegistration(ToolCommand command);
};

const QList<ToolCommand>& toolCommands();
