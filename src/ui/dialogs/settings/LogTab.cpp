#include "LogTab.h"

#include "NumberFormat.h"
#include "Options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template <typename W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace

LogTab::LogTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tabLog"));

    saveLog = named(new QCheckBox(QStringLiteral("Записывать  лог"), this), QStringLiteral("CheckSaveLog"));

    auto* settingsFrame = new QGroupBox(QStringLiteral("Настройки лог-файла"), this);
    settingsFrame->setObjectName(QStringLiteral("fraLogSettings"));
    auto* whenLabel = new QLabel(QStringLiteral("Запись при"), settingsFrame);
    everyPass = named(new QRadioButton(QStringLiteral("каждом опросе"), settingsFrame), QStringLiteral("optEveryPass"));
    onChange =
        named(new QRadioButton(QStringLiteral("изменении значений"), settingsFrame), QStringLiteral("optOnChange"));
    auto* whenGroup = new QButtonGroup(settingsFrame);
    whenGroup->addButton(everyPass);
    whenGroup->addButton(onChange);
    auto* whenRow = new QHBoxLayout(settingsFrame);
    whenRow->addWidget(whenLabel);
    whenRow->addWidget(everyPass);
    whenRow->addWidget(onChange);
    whenRow->addStretch();

    auto* placeFrame = new QGroupBox(QStringLiteral("Расположение файла"), this);
    placeFrame->setObjectName(QStringLiteral("fraLogPlace"));
    auto* folderLabel = new QLabel(QStringLiteral("Путь к файлу:"), placeFrame);
    folder = named(new QLineEdit(placeFrame), QStringLiteral("txtLogFileDir"));
    folderLabel->setBuddy(folder);
    folderButton = named(new QPushButton(QStringLiteral("..."), placeFrame), QStringLiteral("cmdLogFileDir"));
    folderButton->setFixedWidth(32);
    folderButton->setToolTip(QStringLiteral("Выбрать папку"));
    folderButton->setAccessibleName(folderButton->toolTip());
    fixedName = named(new QRadioButton(QStringLiteral("Имя файла:"), placeFrame), QStringLiteral("optFixedName"));
    fileName = named(new QLineEdit(placeFrame), QStringLiteral("txtLogFileName"));
    fileName->setAccessibleName(QStringLiteral("Имя файла"));
    maxSizeLabel = named(new QLabel(QStringLiteral("Макс. размер (Kb):"), placeFrame), QStringLiteral("lblLogMaxSize"));
    maxSize = named(new QLineEdit(placeFrame), QStringLiteral("txtLogMaxSize"));
    maxSizeLabel->setBuddy(maxSize);
    dailyName = named(new QRadioButton(QStringLiteral("Каждые сутки новое имя файла"), placeFrame),
                      QStringLiteral("optDailyName"));
    dailyFormat = named(new QComboBox(placeFrame), QStringLiteral("ComboDailyFormat"));
    dailyFormat->addItems({QStringLiteral("ddmmyy"), QStringLiteral("yyyymmdd")});
    dailyFormat->setAccessibleName(QStringLiteral("Формат имени файла"));
    auto* nameGroup = new QButtonGroup(placeFrame);
    nameGroup->addButton(fixedName);
    nameGroup->addButton(dailyName);
    auto* placeGrid = new QGridLayout(placeFrame);
    placeGrid->addWidget(folderLabel, 0, 0);
    placeGrid->addWidget(folder, 0, 1, 1, 3);
    placeGrid->addWidget(folderButton, 0, 4);
    placeGrid->addWidget(fixedName, 1, 0);
    placeGrid->addWidget(fileName, 1, 1);
    placeGrid->addWidget(maxSizeLabel, 1, 2);
    placeGrid->addWidget(maxSize, 1, 3, 1, 2);
    placeGrid->addWidget(dailyName, 2, 0, 1, 2);
    placeGrid->addWidget(dailyFormat, 2, 2, 1, 3);

    auto* formatFrame = new QGroupBox(QStringLiteral("Формат файла"), this);
    formatFrame->setObjectName(QStringLiteral("fraLogFormat"));
    infoLines =
        named(new QCheckBox(QStringLiteral("Информационные строки"), formatFrame), QStringLiteral("CheckInfostrings"));
    titles = named(new QCheckBox(QStringLiteral("Заголовки таблицы"), formatFrame), QStringLiteral("CheckTitles"));
    symbols = named(new QCheckBox(QStringLiteral("Символы градуса и влажности"), formatFrame),
                    QStringLiteral("CheckSymbols"));
    date = named(new QCheckBox(QStringLiteral("Дата"), formatFrame), QStringLiteral("CheckDate"));
    dateFormatLabel = named(new QLabel(QStringLiteral("Формат даты:"), formatFrame), QStringLiteral("lblDateFormat"));
    dateFormat = named(new QComboBox(formatFrame), QStringLiteral("ComboDateFormat"));
    dateFormat->setEditable(true);
    dateFormat->addItems({QStringLiteral("dd.mm.yy"), QStringLiteral("dd.mm.yyyy")});
    dateFormatLabel->setBuddy(dateFormat);
    auto* timeLabel = new QLabel(QStringLiteral("Формат времени:"), formatFrame);
    timeFormat = named(new QComboBox(formatFrame), QStringLiteral("ComboTimeFormat"));
    timeFormat->setEditable(true);
    timeFormat->addItems({QStringLiteral("hh:mm:ss"), QStringLiteral("hh:mm")});
    timeLabel->setBuddy(timeFormat);
    auto* decimalLabel = new QLabel(QStringLiteral("Десятичный разделитель:"), formatFrame);
    decimalSeparator = named(new QLineEdit(formatFrame), QStringLiteral("txtDecimalSeparator"));
    decimalSeparator->setMaxLength(1);
    decimalSeparator->setMaximumWidth(40);
    decimalLabel->setBuddy(decimalSeparator);
    errorCodes = named(new QCheckBox(QStringLiteral("Указывать код ошибки вместо \"Err\" и \"Off\""), formatFrame),
                       QStringLiteral("CheckErrVal"));

    auto* columnsFrame = new QGroupBox(QStringLiteral("Столбцы"), formatFrame);
    columnsFrame->setObjectName(QStringLiteral("fraColumns"));
    fixedWidth =
        named(new QRadioButton(QStringLiteral("Фиксированная ширина"), columnsFrame), QStringLiteral("optFixedWidth"));
    separated = named(new QRadioButton(QStringLiteral("Разделитель:"), columnsFrame), QStringLiteral("optSeparator"));
    separator = named(new QLineEdit(columnsFrame), QStringLiteral("txtSeparator"));
    separator->setMaxLength(3);
    separator->setMaximumWidth(50);
    separator->setAccessibleName(QStringLiteral("Разделитель"));
    auto* columnsGroup = new QButtonGroup(columnsFrame);
    columnsGroup->addButton(fixedWidth);
    columnsGroup->addButton(separated);
    auto* columnsGrid = new QGridLayout(columnsFrame);
    columnsGrid->addWidget(fixedWidth, 0, 0, 1, 2);
    columnsGrid->addWidget(separated, 1, 0);
    columnsGrid->addWidget(separator, 1, 1);

    auto* formatGrid = new QGridLayout(formatFrame);
    formatGrid->addWidget(infoLines, 0, 0, 1, 2);
    formatGrid->addWidget(titles, 1, 0, 1, 2);
    formatGrid->addWidget(symbols, 2, 0, 1, 2);
    formatGrid->addWidget(date, 3, 0, 1, 2);
    formatGrid->addWidget(dateFormatLabel, 4, 0);
    formatGrid->addWidget(dateFormat, 4, 1);
    formatGrid->addWidget(timeLabel, 5, 0);
    formatGrid->addWidget(timeFormat, 5, 1);
    formatGrid->addWidget(decimalLabel, 6, 0);
    formatGrid->addWidget(decimalSeparator, 6, 1);
    formatGrid->addWidget(errorCodes, 7, 0, 1, 3);
    formatGrid->addWidget(columnsFrame, 0, 2, 5, 1);

    auto* column = new QVBoxLayout(this);
    column->addWidget(saveLog);
    column->addWidget(settingsFrame);
    column->addWidget(placeFrame);
    column->addWidget(formatFrame);
    column->addStretch();

    m_logControls = {
        settingsFrame,    whenLabel,  everyPass,    onChange,        placeFrame, folderLabel, folder,      folderButton,
        fixedName,        fileName,   maxSizeLabel, maxSize,         dailyName,  dailyFormat, formatFrame, infoLines,
        titles,           symbols,    date,         dateFormatLabel, dateFormat, timeLabel,   timeFormat,  decimalLabel,
        decimalSeparator, errorCodes, columnsFrame, fixedWidth,      separated,  separator};

    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{saveLog, fixedName, dailyName, date, fixedWidth, separated})
        connect(b, &QAbstractButton::toggled, this, &LogTab::applyEnabling);
}

void LogTab::fill(const Options& o) {
    saveLog->setChecked(o.SaveLog);
    (o.LogSaveMethod == 0 ? everyPass : onChange)->setChecked(true);
    folder->setText(o.LogFileDir);
    (o.LogFixedFileName ? fixedName : dailyName)->setChecked(true);
    fileName->setText(o.LogFileName);
    maxSize->setText(Numbers::doubleText(o.LogMaxSize / 1024.0, locale()));
    dailyFormat->setCurrentIndex(dailyFormat->findText(o.LogFixedNameFormat));
    infoLines->setChecked(o.LogSaveInfostrings);
    titles->setChecked(o.LogSaveTitles);
    symbols->setChecked(o.LogWriteSymbols);
    date->setChecked(o.LogWriteDate);
    dateFormat->setEditText(o.DateForLogFormat);
    timeFormat->setEditText(o.TimeForLogFormat);
    decimalSeparator->setText(o.LogDecimalSeparator);
    errorCodes->setChecked(o.LogWriteErrVal);
    (o.LogFixedWidth ? fixedWidth : separated)->setChecked(true);
    separator->setText(o.LogDataSeparator);
    applyEnabling();
}

void LogTab::applyEnabling() {
    const bool on = saveLog->isChecked();
    for (QWidget* w : m_logControls)
        w->setEnabled(on);
    if (!on)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{fileName, maxSizeLabel, maxSize})
        w->setEnabled(fixedName->isChecked());
    dailyFormat->setEnabled(dailyName->isChecked());
    separator->setEnabled(separated->isChecked());
    dateFormatLabel->setEnabled(date->isChecked());
    dateFormat->setEnabled(date->isChecked());
}
