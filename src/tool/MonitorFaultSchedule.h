#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The faults a soak run of monitor injects, from a text file of lines "PASS COMMAND", e.g.
//   0 crc 0.1
//   200 vanish 285CA09369549F20
//   230 return 285CA09369549F20
// A command runs after pass PASS has finished (0: before the first pass); "#" starts a comment. The commands are
// those of the simulated line's fault injector, and "reopen" for linesim (the pseudo-terminal closed and opened).
class MonitorFaultSchedule {
public:
    static std::optional<MonitorFaultSchedule> load(const QString& path, QString* error);

    QStringList commandsAfter(int pass) const { return m_commands.value(pass); }
    bool isEmpty() const { return m_commands.isEmpty(); }

private:
    QMap<int, QStringList> m_commands;
};
