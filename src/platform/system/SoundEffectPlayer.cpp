#include "SoundEffectPlayer.h"

#include "system/SystemLog.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

// Without an output device QSoundEffect reports itself playing for ever; a silent machine must stay silent
// and must not hold back later one-shot sounds.
bool haveAudioOutput() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

} // namespace

SoundEffectPlayer::SoundEffectPlayer()
    : m_effect(new QSoundEffect) {}

SoundEffectPlayer::~SoundEffectPlayer() {
    delete m_effect;
}

void SoundEffectPlayer::playLooping(const QString& path) {
    start(path, QSoundEffect::Infinite);
}

void SoundEffectPlayer::playOnce(const QString& path) {
    if (isPlaying())
        return;
    start(path, 1);
}

void SoundEffectPlayer::stop() {
    m_effect->stop();
}

bool SoundEffectPlayer::isPlaying() const {
    return m_effect->isPlaying();
}

void SoundEffectPlayer::start(const QString& path, int loops) {
    m_effect->stop();
    if (path.isEmpty() || !haveAudioOutput()) {
        qCDebug(lcSystem) << "sound not played:" << path << (path.isEmpty() ? "(no file)" : "(no audio output)");
        return;
    }
    // A file that failed to load is tried again: it may have been put in place since.
    if (m_effect->status() == QSoundEffect::Error)
        m_effect->setSource(QUrl());
    m_effect->setSource(QUrl::fromLocalFile(path));
    m_effect->setLoopCount(loops);
    m_effect->play();
}
