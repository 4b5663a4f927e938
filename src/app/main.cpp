#include "AppHost.h"
#include "CommandLine.h"
#include "DialogLauncher.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "SettingsConverter.h"
#include "WidgetMessageSink.h"
#include "system/QSettingsStore.h"
#include "SingleInstance.h"
#include "StartSequence.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalis"));
    QApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));

    const CommandLine commandLine = CommandLine::parse(QApplication::arguments().mid(1));
    const QString programFolder = ProgramFolder::resolveForProcess(QApplication::arguments());
    const QString settingsFile = QSettingsStore::defaultFileName();
    ProgramFolder::installBundledFiles(programFolder);
    QSettingsStore store(settingsFile);

    SingleInstance instance(SingleInstance::serverNameFor(settingsFile));
    StubDialogLauncher dialogs;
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
    MainWindow window({options, devices, objects, store, host, dialogs});
    messages.setOwner(&window);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::restoreAndRaise);
    QObject::connect(&window, &MainWindow::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.load();
    return QApplication::exec();
}
