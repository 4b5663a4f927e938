#include "MainWindowActions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace {

QAction* item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

QAction* checkItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = item(menu, name, caption);
    a->setCheckable(true);
    return a;
}

QAction* separator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

struct ButtonSpec {
    const char* key;
    const char* caption;
    const char* tooltip;
};

} // namespace

QAction* MainWindowActions::button(const QString& key) const {
    for (QAction* a : buttons) {
        if (!key.isEmpty() && a->property("key").toString() == key)
            return a;
    }
    return nullptr;
}

MainWindowActions MainWindowActions::build(QMainWindow* window, QToolBar* toolBar) {
    MainWindowActions a;
    QMenuBar* bar = window->menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("mnuFile"));
    a.mnuFExit = item(file, "mnuFExit", QStringLiteral("Выход"));

    QMenu* control = bar->addMenu(QStringLiteral("Управление"));
    control->setObjectName(QStringLiteral("mnuControl"));
    a.mnuCStart =
        item(control, "mnuCStart", QStringLiteral("Начать наблюдение"), QKeySequence(QStringLiteral("Ctrl+X")));
    a.mnuCStop =
        item(control, "mnuCStop", QStringLiteral("Остановить наблюдение"), QKeySequence(QStringLiteral("Ctrl+C")));
    a.mnuCStop->setEnabled(false);
    a.mnuCBar0 = separator(control, "mnuCBar0");
    a.mnuCMute =
        item(control, "mnuCMute", QStringLiteral("Выключить звуковой сигнал"), QKeySequence(QStringLiteral("Ctrl+S")));
    a.mnuCMute->setEnabled(false);
    a.mnuCBar1 = separator(control, "mnuCBar1");
    a.mnuCSetup = item(control, "mnuCSetup", QStringLiteral("Настройка..."));
    a.mnuCObjManager = item(control, "mnuCObjManager", QStringLiteral("Менеджер объектов..."));

    QMenu* view = bar->addMenu(QStringLiteral("Вид"));
    view->setObjectName(QStringLiteral("mnuView"));
    a.mnuVTable = checkItem(view, "mnuVTable", QStringLiteral("Таблица"));
    a.mnuVLog = checkItem(view, "mnuVLog", QStringLiteral("Лог"));
    a.mnuVGraph = item(view, "mnuVGraph", QStringLiteral("График..."));
    separator(view, "mnuVBar0");
    a.mnuVToolBar = checkItem(view, "mnuVToolBar", QStringLiteral("Панель инструментов"));
    a.mnuVTCaption = checkItem(view, "mnuVTCaption", QStringLiteral("Надписи в панели инструментов"));
    a.mnuVStatusBar = checkItem(view, "mnuVStatusBar", QStringLiteral("Строка статуса"));

    QMenu* help = bar->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    a.mnuHlpContents = item(help, "mnuHlpContents", QStringLiteral("Содержание..."));
    a.mnuHlpSearchForHelpOn = item(help, "mnuHlpSearchForHelpOn", QStringLiteral("Поиск по справке"));
    separator(help, "mnuHlpBar0");
    a.mnuHlpAbout = item(help, "mnuHlpAbout", QStringLiteral("О программе..."));

    static const ButtonSpec specs[] = {
        {"Start", "Пуск", "Начать наблюдение"},
        {"Stop", "Стоп", "Остановить наблюдение"},
        {"", "", ""},
        {"Mute", "Сигнал", "Выключить звуковой сигнал"},
        {"", "", ""},
        {"Table", "Таблица", "Показать/скрыть таблицу"},
        {"Log", "Лог", "Показать/скрыть лог"},
        {"Graph", "График", "Настройка графика"},
        {"", "", ""},
        {"Setup", "Настройка", "Настройка программы"},
        {"", "", ""},
        {"objManager", "Объекты", "Открыть менеджер объектов"},
    };
    int number = 0;
    for (const ButtonSpec& s : specs) {
        ++number;
        QAction* b = nullptr;
        if (*s.key == '\0') {
            b = toolBar->addSeparator();
            b->setObjectName(QStringLiteral("tbSeparator%1").arg(number));
        } else {
            const QString caption = QString::fromUtf8(s.caption);
            b = toolBar->addAction(caption);
            b->setObjectName(QString::fromUtf8(s.key));
            b->setToolTip(QString::fromUtf8(s.tooltip));
            b->setProperty("tag", caption);
        }
        b->setProperty("key", QString::fromUtf8(s.key));
        a.buttons.append(b);
        if (number == 5)
            a.muteSeparator = b;
    }
    a.button(QStringLiteral("Stop"))->setEnabled(false);
    a.button(QStringLiteral("Mute"))->setEnabled(false);
    return a;
}
