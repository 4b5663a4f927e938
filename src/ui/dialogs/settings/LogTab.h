#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct Options;

// Tab "Лог": whether, where and how the data log is written.
class LogTab : public QWidget {
    Q_OBJECT
public:
    explicit LogTab(QWidget* parent = nullptr);

    void fill(const Options& options);
    // The enabling rules of the log controls.
    void applyEnabling();

    QCheckBox* saveLog = nullptr;
    QRadioButton* everyPass = nullptr;
    QRadioButton* onChange = nullptr;
    QLineEdit* folder = nullptr;
    QPushButton* folderButton = nullptr;
    QRadioButton* fixedName = nullptr;
    QRadioButton* dailyName = nullptr;
    QLineEdit* fileName = nullptr;
    QLabel* maxSizeLabel = nullptr;
    QLineEdit* maxSize = nullptr;
    QComboBox* dailyFormat = nullptr;
    QCheckBox* infoLines = nullptr;
    QCheckBox* titles = nullptr;
    QCheckBox* symbols = nullptr;
    QCheckBox* date = nullptr;
    QLabel* dateFormatLabel = nullptr;
    QComboBox* dateFormat = nullptr;
    QComboBox* timeFormat = nullptr;
    QLineEdit* decimalSeparator = nullptr;
    QCheckBox* errorCodes = nullptr;
    QRadioButton* fixedWidth = nullptr;
    QRadioButton* separated = nullptr;
    QLineEdit* separator = nullptr;

private:
    QList<QWidget*> m_logControls;
};
