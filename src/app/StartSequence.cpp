#include "StartSequence.h"

#include "AppLog.h"
#include "Pictures.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"
#include "SingleInstance.h"

#include <QGuiApplication>

const QString StartSequence::HelpCaption = QStringLiteral("Параметры коммандной строки Orvalis");

QString StartSequence::helpText() {
    return QStringList{QStringLiteral("Default - загрузка программы с установками по умолчанию"),
                       QStringLiteral("NoSplash - не показывать заставку при старте"),
                       QStringLiteral("Minimize - запускать в свернутом виде"),
                       QStringLiteral("WindowsFont - использовать в трее шрифт 'Small Fonts'"),
                       QStringLiteral("? - вывод данной подсказки")}
        .join(QStringLiteral("\r\n"));
}

StartSequence::Result StartSequence::run(const CommandLine& cl, const Environment& env) {
    Result r;
    // Every window of the program carries its icon, the help box and the message boxes of the start included.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(Pictures::programIcon());
    if (env.instance) {
        if (env.instance->activateRunning()) {
            r.outcome = Outcome::ActivatedRunning;
            return r;
        }
        env.instance->listen();
    }
    if (env.convertOldSettings)
        env.convertOldSettings();
    if (cl.help) {
        if (env.showHelpBox)
            env.showHelpBox(HelpCaption, helpText());
        r.outcome = Outcome::HelpShown;
        return r;
    }
    r.helpFile = ProgramFolder::filePath(env.programFolder, QStringLiteral("Orvalis.hlp"));
    if (cl.defaults)
        r.options = Options::commandLineDefaults(env.programFolder);
    else if (env.store)
        r.options = Options::load(*env.store, env.programFolder);
    else
        r.options = Options::defaults(env.programFolder);
    if (!cl.noSplash && r.options.ShowSplashScrn && env.showSplash)
        env.showSplash();
    if (cl.minimize)
        r.options.StartMinimized = true;
    r.windowsFontSwitch = cl.windowsFont;
    qCDebug(lcApp) << "options loaded from" << (cl.defaults ? "defaults" : "the settings store");
    return r;
}
