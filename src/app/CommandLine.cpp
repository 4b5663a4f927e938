#include "CommandLine.h"

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine c;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--demo")) {
            c.demo = true;
        } else if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            c.home = arguments[++i];
        } else if (a.startsWith(QLatin1String("--home="))) {
            c.home = a.mid(7);
        } else {
            rest.append(a);
        }
    }
    const QString text = rest.join(QLatin1Char(' '));
    const QString upper = text.toUpper();
    c.help = text.contains(QLatin1Char('?'));
    c.defaults = upper.contains(QLatin1String("DEFAULT"));
    c.noSplash = upper.contains(QLatin1String("NOSPLASH"));
    c.minimize = upper.contains(QLatin1String("MINIMIZE"));
    c.windowsFont = upper.contains(QLatin1String("WINDOWSFONT"));
    return c;
}
