#include "WidgetPrompts.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Prompts::Buttons buttons) {
    switch (buttons) {
    case Prompts::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompts::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompts::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompts::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

Prompts::Answer WidgetPrompts::message(QWidget* owner, const QString& text, MessageIcon icon, Buttons buttons,
                                       const QString& caption) {
    QMessageBox box(boxIcon(icon), caption.isEmpty() ? programCaption() : caption, text, boxButtons(buttons), owner);
    // The program speaks Russian whatever the desktop's language, like its own captions.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}, {QMessageBox::Cancel, "Отмена"}, {QMessageBox::Ok, "OK"}};
    for (const auto& [button, russian] : captions) {
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(russian));
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return Answer::Cancel;
    }
}

QString WidgetPrompts::openFileName(QWidget* owner, const QString& title, const QString& startPath,
                                    const QString& filter) {
    return QFileDialog::getOpenFileName(owner, title, startPath, filter);
}

QString WidgetPrompts::folder(QWidget* owner, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(owner, title, startFolder);
}

std::optional<QColor> WidgetPrompts::PickColour(QWidget* owner, const QColor& initial) {
    // Every opening starts with the custom colours all white, so none carries over from an earlier choice.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::white));
    const QColor c = QColorDialog::getColor(initial, owner);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool WidgetPrompts::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
