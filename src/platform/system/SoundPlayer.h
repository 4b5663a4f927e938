#pragma once

#include <QString>

// The program's one sound player. At most one sound plays at a time. Missing or unplayable files and a
// machine without audio are silent, never an error. Called on the UI thread.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the file over and over until stop(); whatever played before is cut.
    virtual void playLooping(const QString& path) = 0;
    // Plays the file once, unless another sound is playing: then nothing happens and the other sound goes on.
    virtual void playOnce(const QString& path) = 0;
    // Stops whatever plays.
    virtual void stop() = 0;
};
