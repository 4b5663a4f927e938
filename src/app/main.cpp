#include "AccessibleNames.h"
#include "AppHost.h"
#include "AppLog.h"
#include "CommandLine.h"
#include "DemoHome.h"
#include "GraphLiteWG.h"
#include "MainWindow.h"
#include "ProgramDialogs.h"
#include "ProgramFolder.h"
#include "SettingsConverter.h"
#include "SingleInstance.h"
#include "StatusStrip.h"
#include "StartSequence.h"
#include "SystemTrayBackend.h"
#include "TerminationSignals.h"
#include "TrayController.h"
#include "WidgetMessageSink.h"
#include "WidgetPrompts.h"
#include "system/QSettingsStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace {

// Prepares the demo's home; its simulated line is read from the configuration the options name.
bool startDemo(const DemoHome::Paths& demo, QSettingsStore& store) {
    if (DemoHome::prepare(demo, store))
        return true;
    qCCritical(lcApp) << "the demo folder could not be prepared:" << demo.folder;
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalis"));
    QApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    // Ties the window to its installed desktop entry (Wayland app id), so the dock shows the entry's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.orvalis.Orvalis"));
    // The window is in Russian; Qt's own dialogs (file and colour choosers, edit menus) follow when the
    // translation is installed, and stay in English when it is not.
    QTranslator qtTranslation;
    if (qtTranslation.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);
    AccessibleNamer accessibleNamer;
    app.installEventFilter(&accessibleNamer);

    const CommandLine commandLine = CommandLine::parse(QApplication::arguments().mid(1));
    const DemoHome::Paths demo = commandLine.demo ? DemoHome::locate() : DemoHome::Paths{};
    const QString programFolder =
        commandLine.demo ? demo.folder : ProgramFolder::resolveForProcess(QApplication::arguments());
    const QString settingsFile = commandLine.demo ? demo.settingsFile : QSettingsStore::defaultFileName();
    ProgramFolder::installBundledFiles(programFolder);
    QSettingsStore store(settingsFile);
    if (commandLine.demo && !startDemo(demo, store))
        return 1;

    SingleInstance instance(SingleInstance::serverNameFor(settingsFile));
    WidgetPrompts prompts;
    ProgramDialogs dialogs;
    WidgetMessageSink messages;
    StartSequence::Environment env;
    env.instance = &instance;
    env.store = &store;
    env.programFolder = programFolder;
    env.convertOldSettings = [&] { SettingsConverter::convertOldSettings(programFolder, store, messages); };
    env.showHelpBox = [](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
        box.exec();
    };
    env.showSplash = [&dialogs] { dialogs.showSplash(); };
    const StartSequence::Result start = StartSequence::run(commandLine, env);
    if (start.outcome != StartSequence::Outcome::Run)
        return 0;

    Options options = start.options;
    DeviceTable devices;
    ObjectTable objects;
    AppHost host(options, devices, objects, programFolder, messages);
    host.loadHumidityTable();
    MainWindow window({options, devices, objects, store, host, dialogs});
    DialogContext& dialogContext = dialogs.context();
    dialogContext.options = &options;
    dialogContext.store = &store;
    dialogContext.devices = &devices;
    dialogContext.objects = &objects;
    dialogContext.host = &host;
    dialogContext.engine = &host.engine();
    dialogContext.sound = &host.sound();
    dialogContext.launcher = &host.launcher();
    dialogContext.lpt = &host.lpt();
    dialogContext.prompts = &prompts;
    dialogContext.integration = &host.integration();
    dialogContext.window = &window;
    window.graphChart()->setPrompts(&prompts);
    dialogContext.programFolder = programFolder;
    messages.setOwner(&window);
    const auto showMqttState = [&window](MqttClient::State state) {
        window.statusStrip()->setConnectionText(Integration::stateText(state));
    };
    QObject::connect(&host.integration(), &Integration::mqttStateChanged, &window, showMqttState);
    showMqttState(host.integration().mqttState());
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::restoreAndRaise);
    QObject::connect(&window, &MainWindow::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // The tray form comes before the window's load, which shows the icon.
    TrayController tray({options, devices, objects, host, window, start.windowsFontSwitch},
                        std::make_unique<SystemTrayBackend>());
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, &MainWindow::systemClose);
    window.load();
    return QApplication::exec();
}
