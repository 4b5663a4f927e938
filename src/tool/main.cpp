#include "ToolCommand.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

QList<ToolCommand>& registry() {
    static QList<ToolCommand> commands;
    return commands;
}

void printUsage(QTextStream& out) {
    out << "Usage: orvalis-tool COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const ToolCommand& c : toolCommands())
        out << "  " << c.name.leftJustified(14) << c.summary << '\n';
    out << "\nEach command prints its own help with --help.\n";
}

} // namespace

ToolCommandRegistration::ToolCommandRegistration(ToolCommand command) {
    registry().append(std::move(command));
}

const QList<ToolCommand>& toolCommands() {
    return registry();
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvalis-tool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty()) {
        printUsage(err);
        return 2;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(out);
        return 0;
    }
    if (args.first() == QLatin1String("--version")) {
        out << "orvalis-tool " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    for (const ToolCommand& c : toolCommands()) {
        if (c.name == args.first()) {
            out.flush();
            return c.run(args.mid(1));
        }
    }
    err << "orvalis-tool: unknown command '" << args.first() << "' (see --help)\n";
    return 2;
}
