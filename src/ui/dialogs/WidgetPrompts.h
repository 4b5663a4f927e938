#pragma once

#include "Prompts.h"

// Real message boxes and the desktop's own choosers.
class WidgetPrompts : public Prompts {
public:
    Answer message(QWidget* owner, const QString& text, MessageIcon icon, Buttons buttons = Buttons::Ok,
                   const QString& caption = QString()) override;
    QString openFileName(QWidget* owner, const QString& title, const QString& startPath,
                         const QString& filter) override;
    QString folder(QWidget* owner, const QString& title, const QString& startFolder) override;
    std::optional<QColor> PickColour(QWidget* owner, const QColor& initial) override;
    bool openUrl(const QUrl& url) override;
};
