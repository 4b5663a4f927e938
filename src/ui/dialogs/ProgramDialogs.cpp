#include "ProgramDialogs.h"

#include "AboutBox.h"
#include "GraphFeed.h"
#include "GraphSetupDialog.h"
#include "HelpViewer.h"
#include "MainWindow.h"
#include "ObjectManager.h"
#include "Options.h"
#include "ProgramHost.h"
#include "SettingsDialog.h"
#include "SplashScreen.h"
#include "system/StartupEntry.h"

#include <QCoreApplication>

void ProgramDialogs::showSplash() {
    // It closes itself; nothing waits for it.
    auto* splash = new SplashScreen;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->showCentred();
}

void ProgramDialogs::showSettings(QWidget* owner) {
    const DialogContext& c = m_context;
    if (!c.options || !c.store || !c.devices || !c.objects || !c.prompts) {
        m_notBuiltYet.showSettings(owner);
        return;
    }
    const std::unique_ptr<StartupEntry> startup = StartupEntry::forProgram(QCoreApplication::applicationFilePath());
    SettingsDialog dialog(c, *startup, owner);
    dialog.exec();
}

void ProgramDialogs::showObjectManager(QWidget* owner, const QString& startNodeKey) {
    // The manager edits the tables and the session's devices; before they exist there is nothing to manage.
    if (m_context.devices == nullptr || m_context.objects == nullptr || m_context.prompts == nullptr) {
        m_notBuiltYet.showObjectManager(owner, startNodeKey);
        return;
    }
    ObjectManager manager(m_context, startNodeKey, owner);
    manager.exec();
}

void ProgramDialogs::showGraphSettings(QWidget* owner) {
    const DialogContext& c = m_context;
    if (!c.window || !c.devices || !c.store || !c.prompts) {
        m_notBuiltYet.showGraphSettings(owner);
        return;
    }
    ProgramHost* host = c.host;
    GraphSetupDialog dialog({c.window->graphFeed(), *c.devices, *c.store, *c.prompts,
                             [host] {
                                 if (host)
                                     host->saveDeviceSettings();
                             }},
                            owner);
    dialog.exec();
}

void ProgramDialogs::showAbout(QWidget* owner) {
    if (!m_context.prompts) {
        m_notBuiltYet.showAbout(owner);
        return;
    }
    const int portType = m_context.options ? m_context.options->PortType : 1;
    AboutBox box(DriverVersions::fromOneWireLayer(), portType, *m_context.prompts, owner);
    box.exec();
}

HelpViewer* ProgramDialogs::helpViewer(QWidget* owner) {
    if (!m_help)
        m_help = new HelpViewer(m_context.prompts, owner);
    return m_help;
}

void ProgramDialogs::showHelpContents(QWidget* owner) {
    helpViewer(owner)->showContents();
}

void ProgramDialogs::showHelpSearch(QWidget* owner) {
    helpViewer(owner)->showSearch();
}
