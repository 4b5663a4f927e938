#include "DialogLauncher.h"

#include <QMessageBox>

namespace {

void notice(QWidget* owner, StubDialogLauncher::Notice which) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Orvalis "), StubDialogLauncher::noticeText(which),
                    QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

QString StubDialogLauncher::noticeText(Notice notice) {
    switch (notice) {
    case Notice::Settings:
        return QStringLiteral("Окно настройки программы пока недоступно.");
    case Notice::ObjectManager:
        return QStringLiteral("Менеджер объектов пока недоступен.");
    case Notice::GraphSettings:
        return QStringLiteral("Окно настройки графика пока недоступно.");
    case Notice::HelpContents:
        return QStringLiteral("Справка пока недоступна.");
    case Notice::HelpSearch:
        return QStringLiteral("Поиск по справке пока недоступен.");
    }
    return QString();
}

void StubDialogLauncher::showSplash() {}

void StubDialogLauncher::showSettings(QWidget* owner) {
    notice(owner, Notice::Settings);
}

void StubDialogLauncher::showObjectManager(QWidget* owner, const QString&) {
    notice(owner, Notice::ObjectManager);
}

void StubDialogLauncher::showGraphSettings(QWidget* owner) {
    notice(owner, Notice::GraphSettings);
}

void StubDialogLauncher::showAbout(QWidget* owner) {
    QMessageBox::about(
        owner, QStringLiteral("О программе"),
        QStringLiteral("Orvalis %1\nНаблюдение за термометрами 1-Wire.").arg(QStringLiteral(ORVALIS_VERSION)));
}

void StubDialogLauncher::showHelpContents(QWidget* owner) {
    notice(owner, Notice::HelpContents);
}

void StubDialogLauncher::showHelpSearch(QWidget* owner) {
    notice(owner, Notice::HelpSearch);
}
