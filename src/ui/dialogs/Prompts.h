#pragma once

#include "MessageSink.h"

#include <QColor>
#include <QString>

#include <optional>

class QUrl;
class QWidget;

// The small system dialogs a window asks the user through: message boxes, file and folder choosers, the colour
// chooser and the desktop's link handler. The program shows real ones (WidgetPrompts); tests answer from a script
// so no real dialog ever opens. UI thread only.
class Prompts {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompts() = default;

    // A modal message box; the caption is the program title unless one is given.
    virtual Answer message(QWidget* owner, const QString& text, MessageIcon icon, Buttons buttons = Buttons::Ok,
                           const QString& caption = QString()) = 0;
    // An existing file to open, or an empty text when the user cancels. filter is in Qt's form ("Wave (*.wav)").
    virtual QString openFileName(QWidget* owner, const QString& title, const QString& startPath,
                                 const QString& filter) = 0;
    // BrowseForFolder: a folder, or an empty text when the user cancels.
    virtual QString folder(QWidget* owner, const QString& title, const QString& startFolder) = 0;
    // PickColour: the chosen colour, or nothing when the user cancels.
    virtual std::optional<QColor> PickColour(QWidget* owner, const QColor& initial) = 0;
    // Hands a link (mailto:, http:) to the desktop's handler; false when none took it.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The program title every message box of the program carries as its caption.
inline QString programCaption() {
    return QStringLiteral("Orvalis ");
}
