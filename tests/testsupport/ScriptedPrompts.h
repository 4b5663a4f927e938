#pragma once

#include "Prompts.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <QUrl>

// Answers every prompt from queues the test fills and notes what was asked. An empty queue answers as a user who
// cancels (message boxes: the first button, Ok or Yes). Needs orvalis_ui on the test's link line.
class ScriptedPrompts : public Prompts {
public:
    struct Message {
        QString text;
        MessageIcon icon;
        Buttons buttons;
        QString caption;
    };
    struct FileRequest {
        QString title;
        QString start;
        QString filter;
    };

    QQueue<Answer> answers;
    QQueue<QString> files;
    QQueue<QString> folders;
    QQueue<std::optional<QColor>> colours;
    bool urlHandled = true;

    QList<Message> messages;
    QList<FileRequest> fileRequests;
    QList<FileRequest> folderRequests;
    QList<QColor> colourRequests;
    QList<QUrl> urls;

    Answer message(QWidget*, const QString& text, MessageIcon icon, Buttons buttons = Buttons::Ok,
                   const QString& caption = QString()) override {
        messages.append({text, icon, buttons, caption});
        if (!answers.isEmpty())
            return answers.dequeue();
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    QString openFileName(QWidget*, const QString& title, const QString& startPath, const QString& filter) override {
        fileRequests.append({title, startPath, filter});
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString folder(QWidget*, const QString& title, const QString& startFolder) override {
        folderRequests.append({title, startFolder, QString()});
        return folders.isEmpty() ? QString() : folders.dequeue();
    }
    std::optional<QColor> PickColour(QWidget*, const QColor& initial) override {
        colourRequests.append(initial);
        return colours.isEmpty() ? std::nullopt : colours.dequeue();
    }
    bool openUrl(const QUrl& url) override {
        urls.append(url);
        return urlHandled;
    }

    QStringList texts() const {
        QStringList t;
        for (const auto& m : messages)
            t.append(m.text);
        return t;
    }
};
