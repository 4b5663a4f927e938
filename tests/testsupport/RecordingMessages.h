#pragma once

#include "MessageSink.h"

#include <QList>
#include <QPair>

// Keeps every message the code under test would have shown.
class RecordingMessages : public MessageSink {
public:
    struct Message {
        QString text;
        MessageIcon icon;
    };
    void showMessage(const QString& text, MessageIcon icon) override { messages.append({text, icon}); }
    QStringList texts() const {
        QStringList t;
        for (const auto& m : messages)
            t.append(m.text);
        return t;
    }
    QList<Message> messages;
};
