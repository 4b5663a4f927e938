#pragma once

#include "system/SoundPlayer.h"

#include <QStringList>

// A sound player that records every call and follows the player's rules in a model of what is audible: a
// looping sound replaces what plays, a one-shot sound starts only when nothing plays, stop() ends all.
class RecordingSoundPlayer : public SoundPlayer {
public:
    void playLooping(const QString& path) override {
        calls.append(QStringLiteral("loop ") + path);
        begin(path, true);
    }
    void playOnce(const QString& path) override {
        calls.append(QStringLiteral("once ") + path);
        if (playing.isEmpty())
            begin(path, false);
    }
    void stop() override {
        calls.append(QStringLiteral("stop"));
        playing.clear();
        looping = false;
    }
    // The one-shot sound that plays comes to its end.
    void finishOnce() {
        if (!looping)
            playing.clear();
    }

    // "loop PATH", "once PATH" and "stop", in order.
    QStringList calls;
    // Sounds that really started, in order.
    QStringList started;
    // What plays now; empty for silence.
    QString playing;
    bool looping = false;

private:
    void begin(const QString& path, bool loop) {
        started.append(path);
        playing = path;
        looping = loop;
    }
};
