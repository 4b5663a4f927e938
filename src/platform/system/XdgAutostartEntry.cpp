#include "XdgAutostartEntry.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("orvalis.desktop");
const QString kExecKey = QStringLiteral("Exec=");

// Characters that keep their literal meaning inside a quoted argument only when a backslash precedes them.
bool needsBackslash(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// The general escapes of a string value, applied after the quoting.
QString escapeString(const QString& value) {
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeString(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else
            out += n;
    }
    return out;
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable)) {}

QString XdgAutostartEntry::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostartEntry::filePath() const {
    return QDir(m_folder).filePath(kFileName);
}

QString XdgAutostartEntry::execValue(const QString& program) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (needsBackslash(c))
            quoted += QLatin1Char('\\');
        // A field code starts with '%'; a literal one is doubled.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeString(quoted);
}

QString XdgAutostartEntry::programOf(const QString& value) {
    const QString text = unescapeString(value).trimmed();
    if (text.isEmpty())
        return QString();
    QString program;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('"')) {
        for (i = 1; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('\\') && i + 1 < text.size() && needsBackslash(text[i + 1]))
                program += text[++i];
            else if (c == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('%'))
                program += text[++i];
            else
                program += c;
        }
        if (i == text.size())
            return QString(); // no closing quote
    } else {
        program = text.section(QLatin1Char(' '), 0, 0);
    }
    return program;
}

QString XdgAutostartEntry::execLine() const {
    return kExecKey + execValue(m_executable);
}

bool XdgAutostartEntry::exists() const {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Only the main group counts; a desktop's own switch (Hidden, or GNOME's enabled flag) turned off means the
    // program is not started, so the entry is as good as gone.
    bool inMain = false;
    QString program;
    bool switchedOff = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inMain || eq <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            program = programOf(value);
        else if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            switchedOff = true;
        else if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            switchedOff = true;
    }
    return !program.isEmpty() && !switchedOff;
}

void XdgAutostartEntry::write() {
    QDir().mkpath(m_folder);
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Orvalis\n"
                                        "Comment=Наблюдение за термометрами 1-Wire\n") +
                         execLine() + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    AtomicFile::write(filePath(), text.toUtf8());
}

void XdgAutostartEntry::remove() {
    QFile::remove(filePath());
}
