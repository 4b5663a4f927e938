#pragma once

#include "Tmex.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <optional>

// The options by which read and scan name a 1-Wire line: --port-type, --port, --port-device and --line.
struct LineOptions {
    int portType = 0;
    int port = 1;
    QString portDevice;
    QString lineFile; // simulated line configuration, PortType 100 only

    static void addTo(QCommandLineParser& parser);
    // nullopt, after saying why on err, when the options do not make sense.
    static std::optional<LineOptions> from(const QCommandLineParser& parser, QTextStream& err);

    // Starts and sets up a session on the line (installing the simulated line of --line first); nullopt
    // after saying why on err.
    std::optional<TMHandle> openSession(QTextStream& err) const;
    // Both steps for a command: the options of parser, then a session on the line they name.
    static std::optional<TMHandle> openSessionFrom(const QCommandLineParser& parser, QTextStream& err);
};

// Parses arguments for a command; prints help or errors. Returns the exit status to leave with, or nullopt
// to go on.
std::optional<int> parseCommandLine(QCommandLineParser& parser, const QString& command, const QStringList& arguments,
                                    QTextStream& out, QTextStream& err);
