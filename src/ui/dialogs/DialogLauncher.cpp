#include "DialogLauncher.h"

#include <QMessageBox>

namespace {

void notice(QWidget* owner, const QString& what) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Orvalis "), what + QStringLiteral(" пока недоступно."),
                    QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

void StubDialogLauncher::showSplash() {}

void StubDialogLauncher::showSettings(QWidget* owner) {
    notice(owner, QStringLiteral("Окно настройки программы"));
}

void StubDialogLauncher::showObjectManager(QWidget* owner, const QString&) {
    notice(owner, QStringLiteral("Менеджер объектов"));
}

void StubDialogLauncher::showGraphSettings(QWidget* owner) {
    notice(owner, QStringLiteral("Окно настройки графика"));
}

void StubDialogLauncher::showAbout(QWidget* owner) {
    QMessageBox::about(
        owner, QStringLiteral("О программе"),
        QStringLiteral("Orvalis %1\nНаблюдение за термометрами 1-Wire.").arg(QStringLiteral(ORVALIS_VERSION)));
}

void StubDialogLauncher::showHelpContents(QWidget* owner) {
    notice(owner, QStringLiteral("Справка"));
}

void StubDialogLauncher::showHelpSearch(QWidget* owner) {
    notice(owner, QStringLiteral("Поиск по справке"));
}
