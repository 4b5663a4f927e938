#pragma once

#include "MessageSink.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>

// Shows each message like a real modal box: the call does not return until the user answers, and while it waits
// the event loop keeps running, so whatever else is queued meanwhile (another message, too) gets through. The
// scripted user answers a box as soon as mayAnswer() holds; a box no one answers within ten seconds is closed
// and counted as a fault. The journal lists "open text" and "close text" in the order they happened.
class ModalMessages : public MessageSink {
public:
    std::function<bool()> mayAnswer = [] { return true; };
    // Runs just before the user answers the box with this text.
    std::function<void(const QString&)> onAnswer;
    QStringList journal;
    int depth = 0;
    int deepest = 0;
    int unanswered = 0;

    void showMessage(const QString& text, MessageIcon) override {
        journal << QStringLiteral("open ") + text;
        deepest = std::max(deepest, ++depth);
        const QDeadlineTimer limit(10000);
        if (!mayAnswer()) {
            // The box's own event loop; the user looks at it every millisecond.
            QEventLoop loop;
            QTimer look;
            look.setInterval(1);
            QObject::connect(&look, &QTimer::timeout, &loop, [&] {
                if (mayAnswer()) {
                    loop.quit();
                } else if (limit.hasExpired()) {
                    ++unanswered;
                    loop.quit();
                }
            });
            look.start();
            loop.exec();
        }
        if (onAnswer)
            onAnswer(text);
        --depth;
        journal << QStringLiteral("close ") + text;
    }

    QStringList opened() const {
        QStringList texts;
        for (const QString& line : journal) {
            if (line.startsWith(QLatin1String("open ")))
                texts << line.mid(5);
        }
        return texts;
    }
};
