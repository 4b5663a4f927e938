#include "LineOptions.h"

#include "PortType.h"
#include "ds2490/Ds2490Notice.h"
#include "sim/LineConfig.h"
#include "sim/SimulatedLineRegistry.h"

using namespace onewire;

void LineOptions::addTo(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("port-type"),
                      QStringLiteral("Adapter type: 1 DS9097E, 5 DS9097U, 6 DS9490, 100 simulated line."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port number (COMn, /dev/ttyS(n-1)); default 1."),
                      QStringLiteral("P"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("port-device"),
                      QStringLiteral("Serial device to use instead of the port number, e.g. /dev/ttyUSB0."),
                      QStringLiteral("DEV")});
    parser.addOption({QStringLiteral("line"),
                      QStringLiteral("JSON configuration of the simulated line (port type 100)."),
                      QStringLiteral("FILE")});
}

std::optional<LineOptions> LineOptions::from(const QCommandLineParser& parser, QTextStream& err) {
    LineOptions o;
    bool ok = false;
    if (!parser.isSet(QStringLiteral("port-type"))) {
        err << "--port-type is required (5 for a DS9097U, 100 for the simulated line)\n";
        return std::nullopt;
    }
    o.portType = parser.value(QStringLiteral("port-type")).toInt(&ok);
    if (!ok) {
        err << "--port-type must be a number\n";
        return std::nullopt;
    }
    o.port = parser.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || o.port < 0 || o.port > 32767) {
        err << "--port must be a number from 0 to 32767\n";
        return std::nullopt;
    }
    o.portDevice = parser.value(QStringLiteral("port-device"));
    o.lineFile = parser.value(QStringLiteral("line"));
    if (!o.lineFile.isEmpty() && o.portType != PortType::Simulated) {
        err << "--line applies to the simulated line, --port-type 100\n";
        return std::nullopt;
    }
    return o;
}

std::optional<TMHandle> LineOptions::openSessionFrom(const QCommandLineParser& parser, QTextStream& err) {
    const std::optional<LineOptions> options = from(parser, err);
    return options ? options->openSession(err) : std::nullopt;
}

std::optional<TMHandle> LineOptions::openSession(QTextStream& err) const {
    if (!lineFile.isEmpty()) {
        QString error;
        const std::optional<LineConfig> config = LineConfig::load(lineFile, &error);
        if (!config) {
            err << error << '\n';
            return std::nullopt;
        }
        SimulatedLineRegistry::install(port, config->build(std::make_shared<SteadyClock>()));
    }
    // The DS9490 says why it cannot be opened (none plugged in, no permission); that line replaces the general one.
    QStringList notices;
    setDs2490NoticeHandler([&notices](Ds2490Notice notice) { notices.append(ds2490NoticeText(notice)); });
    const TMStartResult start =
        TMExtendedStartSession(static_cast<std::int16_t>(port), static_cast<std::int16_t>(portType), {portDevice});
    setDs2490NoticeHandler({});
    if (!start.ok() && !notices.isEmpty()) {
        err << notices.join(QLatin1Char('\n')) << '\n';
        return std::nullopt;
    }
    if (!start.ok()) {
        err << "cannot open the session: " << statusText(start.status) << " (" << start.code() << ")\n";
        return std::nullopt;
    }
    switch (TMSetup(start.handle)) {
    case TMSetupResult::Ready:
        return start.handle;
    case TMSetupResult::ShortCircuit:
        err << "the line is short-circuited\n";
        return start.handle;
    case TMSetupResult::NoNetwork:
        err << "no adapter answers on the port; check the port and the adapter type\n";
        break;
    case TMSetupResult::NotSupported:
        err << "the adapter does not support setup\n";
        break;
    case TMSetupResult::Failed:
        err << "the adapter setup failed\n";
        break;
    }
    TMEndSession(start.handle);
    return std::nullopt;
}

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QString& command, const QStringList& arguments,
                                    QTextStream& out, QTextStream& err) {
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(QStringList{QStringLiteral("orvalis-tool ") + command} + arguments)) {
        err << parser.errorText() << '\n';
        return 2;
    }
    if (parser.isSet(help)) {
        // The usage line names the program as it was started; name the command instead.
        const QString text = parser.helpText();
        out << "Usage: orvalis-tool " << command << " [options]" << text.mid(text.indexOf(QLatin1Char('\n')));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "unexpected argument: " << parser.positionalArguments().first() << '\n';
        return 2;
    }
    return std::nullopt;
}
