#include <QCoreApplication>
#include <QTextStream>

namespace {

const char* const kUsage = R"(Usage: orvalis-tool COMMAND [OPTIONS]

Commands:
  settings dump FILE      print both tables of a settings file as JSON
  settings convert DIR    convert older settings files in DIR
  --help                  show this text
)";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvalis-tool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << kUsage;
        return args.isEmpty() ? 2 : 0;
    }
    err << "orvalis-tool: unknown command '" << args.first() << "' (see --help)\n";
    return 2;
}
