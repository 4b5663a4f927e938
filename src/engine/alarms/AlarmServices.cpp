#include "AlarmServices.h"

#include "EngineView.h"
#include "TimeText.h"
#include "system/Clock.h"
#include "system/SoundPlayer.h"

QString AlarmServices::timeLine() const {
    return QStringLiteral("Время: ") + TimeText::userTime(clock.now().time(), locale);
}

void AlarmServices::silence() const {
    sound.stop();
    view.setMuteEnabled(false);
}
