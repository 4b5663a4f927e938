#include "AccessibleNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

QString plainCaption(QString text) {
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

QString nameOf(const QWidget* w, const QHash<const QWidget*, QString>& labels) {
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (const auto it = labels.find(w); it != labels.end() && !it->isEmpty())
        return *it;
    return plainCaption(w->toolTip());
}

} // namespace

void completeAccessibleNames(QWidget* root) {
    if (!root)
        return;
    QHash<const QWidget*, QString> labels;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->buddy())
            labels.insert(label->buddy(), plainCaption(label->text()));
    }
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        const QString name = nameOf(combo, labels);
        if (combo->accessibleName().isEmpty() && !name.isEmpty())
            combo->setAccessibleName(name);
        if (combo->view() && combo->view()->accessibleName().isEmpty())
            combo->view()->setAccessibleName(name.isEmpty() ? QStringLiteral("Список")
                                                            : name + QStringLiteral(": список"));
        if (combo->lineEdit() && combo->lineEdit()->accessibleName().isEmpty())
            combo->lineEdit()->setAccessibleName(name.isEmpty() ? QStringLiteral("Поле ввода") : name);
    }
    for (QToolBar* bar : root->findChildren<QToolBar*>()) {
        if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            more && more->accessibleName().isEmpty())
            more->setAccessibleName(QStringLiteral("Другие кнопки панели инструментов"));
    }
}

bool AccessibleNamer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow())
            completeAccessibleNames(w);
    }
    return false;
}
