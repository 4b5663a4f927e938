#include "AlarmServices.h"

#include "EngineView.h"
#include "EventList.h"
#include "system/SoundPlayer.h"

QString AlarmServices::timeLine() const {
    return QStringLiteral("Время: ") + EventList::timeText(now().time(), locale);
}

void AlarmServices::silence() const {
    sound.stop();
    view.setMuteEnabled(false);
}
