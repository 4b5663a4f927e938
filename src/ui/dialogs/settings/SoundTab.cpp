#include "SoundTab.h"

#include "Options.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

SoundTab::SoundTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tabSound"));
    soundsEnabled = new QCheckBox(QStringLiteral("Разрешить звуки"), this);
    soundsEnabled->setObjectName(QStringLiteral("CheckSndEnabled"));

    auto* frame = new QGroupBox(QStringLiteral("Установки сигнализации при ошибке чтения"), this);
    frame->setObjectName(QStringLiteral("fraReadError"));
    readErrorSound = new QCheckBox(QStringLiteral("Сигнал тревоги"), frame);
    readErrorSound->setObjectName(QStringLiteral("CheckRdErrorSnd"));
    auto* fileLabel = new QLabel(QStringLiteral("Звуковой файл:"), frame);
    soundFile = new QLineEdit(frame);
    soundFile->setObjectName(QStringLiteral("txtSoundFile"));
    soundFile->setMaxLength(255);
    fileLabel->setBuddy(soundFile);
    play = new QPushButton(frame);
    play->setObjectName(QStringLiteral("cmdPlay"));
    play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    play->setToolTip(QStringLiteral("Прослушать"));
    play->setAccessibleName(play->toolTip());
    browse = new QPushButton(QStringLiteral("..."), frame);
    browse->setObjectName(QStringLiteral("cmdSoundFile"));
    browse->setFixedWidth(32);
    browse->setToolTip(QStringLiteral("Выбрать звуковой файл"));
    browse->setAccessibleName(browse->toolTip());
    continuous = new QCheckBox(QStringLiteral("Непрерывное воспроизведение"), frame);
    continuous->setObjectName(QStringLiteral("CheckContPlay"));

    auto* grid = new QGridLayout(frame);
    grid->addWidget(readErrorSound, 0, 0, 1, 4);
    grid->addWidget(fileLabel, 1, 0);
    grid->addWidget(soundFile, 1, 1);
    grid->addWidget(play, 1, 2);
    grid->addWidget(browse, 1, 3);
    grid->addWidget(continuous, 2, 0, 1, 4);

    auto* column = new QVBoxLayout(this);
    column->addWidget(soundsEnabled);
    column->addWidget(frame);
    column->addStretch();
}

void SoundTab::fill(const Options& o) {
    soundsEnabled->setChecked(o.SndEnabled);
    readErrorSound->setChecked(o.RdErrorSndEnabled);
    soundFile->setText(o.RdErrorSndAlarmSnd);
    continuous->setChecked(o.RdErrorSndContPlay);
}
