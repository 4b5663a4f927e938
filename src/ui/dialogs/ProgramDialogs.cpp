#include "ProgramDialogs.h"

#include "ObjectManager.h"

void ProgramDialogs::showSplash() {
    m_notBuiltYet.showSplash();
}

void ProgramDialogs::showSettings(QWidget* owner) {
    m_notBuiltYet.showSettings(owner);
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
    m_notBuiltYet.showGraphSettings(owner);
}

void ProgramDialogs::showAbout(QWidget* owner) {
    m_notBuiltYet.showAbout(owner);
}

void ProgramDialogs::showHelpContents(QWidget* owner) {
    m_notBuiltYet.showHelpContents(owner);
}

void ProgramDialogs::showHelpSearch(QWidget* owner) {
    m_notBuiltYet.showHelpSearch(owner);
}
