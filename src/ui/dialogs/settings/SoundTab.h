#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
struct Options;

// Tab "Звуки": alarm sounds and the read-error signal.
class SoundTab : public QWidget {
    Q_OBJECT
public:
    explicit SoundTab(QWidget* parent = nullptr);

    void fill(const Options& options);

    QCheckBox* soundsEnabled = nullptr;
    QCheckBox* readErrorSound = nullptr;
    QLineEdit* soundFile = nullptr;
    QPushButton* play = nullptr;
    QPushButton* browse = nullptr;
    QCheckBox* continuous = nullptr;
};
