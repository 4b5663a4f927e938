#include "ProgramDialogs.h"

void ProgramDialogs::showSplash() {
    m_notBuiltYet.showSplash();
}

void ProgramDialogs::showSettings(QWidget* owner) {
    m_notBuiltYet.showSettings(owner);
}

void ProgramDialogs::showObjectManager(QWidget* owner, const QString& startNodeKey) {
    m_notBuiltYet.showObjectManager(owner, startNodeKey);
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
