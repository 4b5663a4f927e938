// orvalis-tool linesim: a simulated 1-Wire line behind a DS2480B emulator on a pseudo-terminal.

#include "LineOptions.h"
#include "ToolCommand.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "serial/PseudoTerminal.h"
#include "sim/LineConfig.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace onewire;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

int runLinesim(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a simulated 1-Wire line through a DS2480B (DS9097U) emulator on a pseudo-terminal until SIGINT or "
        "SIGTERM. The first line printed is the device to open, e.g. with\n"
        "  orvalis-tool read --port-type 5 --port-device DEVICE\n"
        "Without --config the line carries a few DS18B20 and DS18S20."));
    parser.addOption(
        {QStringLiteral("config"), QStringLiteral("JSON configuration of the line."), QStringLiteral("FILE")});
    if (const std::optional<int> exit = parseCommandLine(parser, QStringLiteral("linesim"), arguments, out, err))
        return *exit;

    LineConfig config = LineConfig::defaultLine();
    if (parser.isSet(QStringLiteral("config"))) {
        QString error;
        const std::optional<LineConfig> loaded = LineConfig::load(parser.value(QStringLiteral("config")), &error);
        if (!loaded) {
            err << error << '\n';
            return 2;
        }
        config = *loaded;
    }
    const std::shared_ptr<SimulatedLine> line = config.build(std::make_shared<SteadyClock>());
    Ds2480bEmulator emulator(line);

    PseudoTerminal pty;
    QString error;
    if (!pty.open(&error)) {
        err << error << '\n';
        return 2;
    }
    if (::pipe(g_signalPipe) != 0) {
        err << "cannot create the signal pipe\n";
        return 2;
    }
    fcntl(g_signalPipe[1], F_SETFL, fcntl(g_signalPipe[1], F_GETFL) | O_NONBLOCK);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    out << pty.devicePath() << '\n';
    out.flush();
    for (const Ds18x20::Settings& s : config.sensors)
        err << s.rom.toHex() << ' ' << familyName(s.rom.family()) << (s.parasite ? " parasite" : "") << '\n';
    err.flush();

    bool clientGone = true;
    while (true) {
        const PseudoTerminal::Wait w = pty.wait(1000, g_signalPipe[0]);
        if (w == PseudoTerminal::Wait::Interrupted)
            break;
        if (w == PseudoTerminal::Wait::Error) {
            err << "pseudo-terminal failed\n";
            return 1;
        }
        if (w == PseudoTerminal::Wait::NoClient) {
            // The adapter draws its power from the port: a client closing it switches the chip off.
            if (!clientGone)
                emulator.powerOnReset();
            clientGone = true;
            // While nobody has the device open the hang-up shows at once; look again a little later.
            pollfd p{g_signalPipe[0], POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                break;
            continue;
        }
        if (w == PseudoTerminal::Wait::Input) {
            clientGone = false;
            const QByteArray request = pty.readAvailable();
            const QByteArray answer = emulator.receive(request, 0);
            if (!answer.isEmpty())
                pty.write(answer);
        }
    }
    return 0;
}

const ToolCommandRegistration
    registration({QStringLiteral("linesim"),
                  QStringLiteral("serve a simulated line through a DS2480B emulator on a pty"), runLinesim});

} // namespace
