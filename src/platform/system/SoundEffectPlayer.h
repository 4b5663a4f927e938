#pragma once

#include "system/SoundPlayer.h"

class QSoundEffect;

// The sound player on Qt Multimedia's QSoundEffect (uncompressed WAV files). Loading is asynchronous; a sound
// counts as playing from play() until it ends, is stopped or fails to load.
class SoundEffectPlayer : public SoundPlayer {
public:
    SoundEffectPlayer();
    ~SoundEffectPlayer() override;
    SoundEffectPlayer(const SoundEffectPlayer&) = delete;
    SoundEffectPlayer& operator=(const SoundEffectPlayer&) = delete;

    void playLooping(const QString& path) override;
    void playOnce(const QString& path) override;
    void stop() override;

    bool isPlaying() const;

private:
    void start(const QString& path, int loops);

    QSoundEffect* m_effect = nullptr;
};
