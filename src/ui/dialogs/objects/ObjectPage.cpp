/*
 * Builds two tabs of controls for one object record and copies values between that record and the
 * controls. Loading fills the source lists, limits, paths and ticks while m_PageLoaded holds back
 * change reports; afterwards user changes pass through userEdit and become the edited signal.
 * Checking reads only the limit boxes, and storing does not check them again, so a caller that
 * wants valid limits must call CheckObjectPage before StoreObjectPage. The limit boxes and the
 * sound rows share one index order, and the source maps translate list rows into device indexes.
 */
#include "ObjectPage.h"

#include "DeviceGrid.h"
#include "MainWindow.h"
#include "PageSupport.h"
#include "ProgramHost.h"
#include "Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Index order shared by m_Text1 and m_wav: 0 and 1 are the temperature maximum and minimum, 2 and
// 3 the humidity ones. Load, check and store rely on the same positions, so a reordering here has
// to be made there as well.
const QStringList LimitCaptions = {QStringLiteral("t° max"), QStringLiteral("t° min"), QStringLiteral("f max"),
                                   QStringLiteral("f min")};

// Returns the tab without a parent, so the caller has to hand it to addTab, which takes it over.
// The frame comes back through the reference with no layout of its own yet; the stretch below
// keeps it at the top of a taller tab.
QWidget* framedTab(const QString& frameCaption, QGroupBox*& frame) {
    auto* tab = new QWidget;
    auto* outer = new QVBoxLayout(tab);
    frame = new QGroupBox(frameCaption);
    outer->addWidget(frame);
    outer->addStretch();
    return tab;
}

} // namespace

ObjectPage::ObjectPage(const DialogContext& context, QWidget* parent)
    : QTabWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("ObjectTabs"));
    buildMainTab();
    buildAlarmTab();
}

void ObjectPage::buildMainTab() {
    QGroupBox* frame = nullptr;
    QWidget* tab = framedTab(QStringLiteral("Источники значений"), frame);
    auto* grid = new QGridLayout(frame);
    const QStringList captions = {QStringLiteral("Температура:"), QStringLiteral("Влажность:")};
    const QStringList logCaptions = {QStringLiteral("Сохранять показания температуры в лог-файле"),
                                     QStringLiteral("Сохранять показания влажности в лог-файле")};
    // Index 0 is temperature and 1 is humidity. Each takes two grid rows: for i = 1 the label and
    // list go to row 2 and the log box to row 3.
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(captions[i]);
        m_Combo2[i] = new QComboBox;
        m_Combo2[i]->setObjectName(QStringLiteral("Combo2_%1").arg(i));
        label->setBuddy(m_Combo2[i]);
        m_CheckWriteToLog1[i] = new QCheckBox(logCaptions[i]);
        m_CheckWriteToLog1[i]->setObjectName(QStringLiteral("CheckWriteToLog1_%1").arg(i));
        grid->addWidget(label, i * 2, 0);
        grid->addWidget(m_Combo2[i], i * 2, 1);
        grid->addWidget(m_CheckWriteToLog1[i], i * 2 + 1, 0, 1, 2);
        // The activated signal comes from a user's choice, not from setCurrentIndex, so loading
        // does not run this rule. The rule comes before userEdit so that a receiver of edited
        // finds the log box already adjusted.
        connect(m_Combo2[i], &QComboBox::activated, this, [this, i] {
            applySourceRule(i);
            userEdit();
        });
        connect(m_CheckWriteToLog1[i], &QCheckBox::clicked, this, &ObjectPage::userEdit);
    }
    grid->setColumnStretch(1, 1);
    addTab(tab, QStringLiteral("Основные"));
}

void ObjectPage::buildAlarmTab() {
    QGroupBox* frame = nullptr;
    QWidget* tab = framedTab(QStringLiteral("Настройки сигнала тревоги отклонения параметров"), frame);
    auto* grid = new QGridLayout(frame);
    m_Check1 = new QCheckBox(QStringLiteral("Звуковой сигнал тревоги"));
    m_Check1->setObjectName(QStringLiteral("Check1"));
    grid->addWidget(m_Check1, 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Параметр:")), 1, 0, 1, 2);
    m_soundHeading = new QLabel(QStringLiteral("Звуковой файл:"));
    grid->addWidget(m_soundHeading, 1, 2, 1, 3);
    // Rows 0 and 1 hold the sound box and the headings, so limit i sits in row i + 2 and the last
    // one in row 5, just above the box in row 6.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(LimitCaptions[i]);
        m_Text1[i] = new QLineEdit;
        m_Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_Text1[i]->setMaxLength(4);
        m_Text1[i]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("-55,50")) + 12);
        label->setBuddy(m_Text1[i]);
        grid->addWidget(label, i + 2, 0);
        grid->addWidget(m_Text1[i], i + 2, 1);
        m_wav[i] =
            PathRow::create(grid, i + 2, 2, QStringLiteral("txtPathToWav1_%1").arg(i),
                            QStringLiteral("OpenWavButton1_%1").arg(i), QStringLiteral("PlaySNDButton1_%1").arg(i));
        m_wav[i].nameRow(LimitCaptions[i]);
        connect(m_Text1[i], &QLineEdit::textEdited, this, &ObjectPage::userEdit);
        // This uses textChanged because a path picked in the file dialog arrives through setText,
        // which textEdited does not report. It also fires while a record is loaded, which is why
        // userEdit looks at m_PageLoaded.
        connect(m_wav[i].path, &QLineEdit::textChanged, this, &ObjectPage::userEdit);
        connect(m_wav[i].open, &QToolButton::clicked, this,
                [this, i] { PageSupport::chooseFile(m_context, window(), m_wav[i].path, true); });
        connect(m_wav[i].action, &QToolButton::clicked, this,
                [this, i] { PageSupport::playSound(m_context, m_wav[i].path); });
    }
    m_Check2 = new QCheckBox(QStringLiteral("Непрерывное воспроизведение"));
    m_Check2->setObjectName(QStringLiteral("Check2"));
    grid->addWidget(m_Check2, 6, 0, 1, 5);
    grid->setColumnStretch(2, 1);
    connect(m_Check1, &QCheckBox::clicked, this, [this] {
        applySoundRule();
        userEdit();
    });
    connect(m_Check2, &QCheckBox::clicked, this, &ObjectPage::userEdit);
    addTab(tab, QStringLiteral("Сигнализация"));
}

bool ObjectPage::monitoringOn() const {
    // Without a host, monitoring counts as off.
    return m_context.host != nullptr && m_context.host->monitoringOn();
}

void ObjectPage::userEdit() {
    if (m_PageLoaded)
        emit edited();
}

void ObjectPage::LoadObjectPage(int object) {
    // Holds back edited while the controls are filled; setting the path boxes below would
    // otherwise report a change the user never made.
    m_PageLoaded = false;
    // Set before the lists are filled, since fillSourceList finds the object's devices through
    // m_object.
    m_object = object;
    setCurrentIndex(0);
    const ObjectRecord& o = (*m_context.objects)[std::size_t(object)];
    fillSourceList(m_Combo2[0], m_TempSourceMap, false, o.TempSource);
    fillSourceList(m_Combo2[1], m_HumSourceMap, true, o.HumSource);
    const std::array<float, 4> limits = {o.TempMax, o.TempMin, o.HumMax, o.HumMin};
    const std::array<QString, 4> paths = {o.WavPathTempMax.text(), o.WavPathTempMin.text(), o.WavPathHumMax.text(),
                                          o.WavPathHumMin.text()};
    for (int i = 0; i < 4; ++i) {
        m_Text1[i]->setText(PageSupport::numberText(limits[i]));
        m_wav[i].path->setText(paths[i].trimmed());
    }
    m_CheckWriteToLog1[0]->setChecked(o.LogTemperature);
    m_CheckWriteToLog1[1]->setChecked(o.LogHumidity);
    m_Check1->setChecked(o.SoundAlarm);
    m_Check2->setChecked(o.ContinuousSound);
    applySoundRule();
    // The source lists' rule holds from the start: a value that is not shown is not offered for the log. The
    // stored ticks are shown as they are; only choosing "Не показывать" unticks.
    for (int i = 0; i < 2; ++i)
        m_CheckWriteToLog1[i]->setEnabled(monitoringOn() || m_Combo2[i]->currentIndex() != 0);
    // While monitoring runs, the log boxes of real objects are locked; those of the template,
    // object 0, stay enabled whatever its sources are.
    if (monitoringOn() && object >= 1) {
        m_CheckWriteToLog1[0]->setEnabled(false);
        m_CheckWriteToLog1[1]->setEnabled(false);
    }
    m_PageLoaded = true;
}

// Fills list and map in step, so that map[k] is the device behind row k. With devices 4 (dry) and
// 7 (wet) and wet false, the map becomes {0, 0, 4}: source 4 selects row 2, while source 7 selects
// nothing.
void ObjectPage::fillSourceList(QComboBox* list, QList<std::int16_t>& map, bool wet, std::int16_t source) {
    list->clear();
    list->addItem(QStringLiteral("Не показывать"));
    list->addItem(QStringLiteral("Средняя по объекту"));
    // Placeholders for the two fixed rows, which name no single device; the search below therefore
    // starts at 2.
    map = {0, 0};
    if (m_object >= 1) {
        const ObjectRecord& o = (*m_context.objects)[std::size_t(m_object)];
        // Device slots count from 1. Both the count and the array size bound the loop, and an
        // index outside the device table is skipped before it is used to read a record.
        for (int k = 1; k <= o.DeviceCount && k < o.Devices.size(); ++k) {
            const int d = o.Devices[k];
            if (d < 1 || d > Tables::lastIndex(*m_context.devices))
                continue;
            const DeviceRecord& dev = (*m_context.devices)[std::size_t(d)];
            if (dev.IsWet != wet)
                continue;
            list->addItem(dev.Name.text().trimmed());
            map.append(static_cast<std::int16_t>(d));
        }
    }
    int selected = -1;
    if (source == -1)
        selected = 0;
    else if (source == 0)
        selected = 1;
    else
        for (int k = 2; k < map.size(); ++k)
            if (map[k] == source) {
                selected = k;
                break;
            }
    // Needed even for -1: a combo box makes the first item added to it current, so without this
    // call an unmatched source would show as row 0, and storing would then replace it with -1.
    list->setCurrentIndex(selected);
}

// LoadObjectPage has to call this itself, because setChecked does not emit clicked.
void ObjectPage::applySoundRule() {
    const bool on = m_Check1->isChecked();
    for (const PathRow& row : m_wav)
        row.setEnabled(on);
    m_Check2->setEnabled(on);
    m_soundHeading->setEnabled(on);
}

// Row 0 means the value is not shown, so its log box is unticked and disabled. Choosing another
// row enables the box again but does not bring the tick back. During monitoring the boxes stay as
// LoadObjectPage left them.
void ObjectPage::applySourceRule(int list) {
    if (monitoringOn())
        return;
    const bool shown = m_Combo2[list]->currentIndex() != 0;
    m_CheckWriteToLog1[list]->setEnabled(shown);
    if (!shown)
        m_CheckWriteToLog1[list]->setChecked(false);
}

void ObjectPage::fail(const QString& text, QLineEdit* field) {
    if (m_context.prompts != nullptr)
        m_context.prompts->message(window(), text, MessageIcon::Warning);
    // The tab is switched before the focus is given, so that the box at fault is on view.
    setCurrentIndex(1);
    field->setFocus();
}

bool ObjectPage::CheckObjectPage() {
    if (m_object < 0)
        return true;
    // A box that does not begin with a number counts as 0, so clearing t° max while t° min is 10
    // fails the order check.
    const float tMax = PageSupport::leadingNumber(m_Text1[0]->text());
    const float tMin = PageSupport::leadingNumber(m_Text1[1]->text());
    const float fMax = PageSupport::leadingNumber(m_Text1[2]->text());
    const float fMin = PageSupport::leadingNumber(m_Text1[3]->text());
    // The pair is compared before the ranges, so 130 / 140 reports the order, not the range.
    if (tMax < tMin) {
        fail(QStringLiteral("Значение t° min не может быть больше значения t° max!"), m_Text1[0]);
        return false;
    }
    if (tMax < -55 || tMax > 125) {
        fail(QStringLiteral("Значение t° max должно находиться в пределах от -55 до 125!"), m_Text1[0]);
        return false;
    }
    // The upper bound cannot be exceeded here, since tMin is not above tMax and tMax has passed
    // its range. What this catches is a low minimum, such as -60 with a maximum of 20.
    if (tMin < -55 || tMin > 125) {
        fail(QStringLiteral("Значение t° min должно находиться в пределах от -55 до 125!"), m_Text1[1]);
        return false;
    }
    if (fMax < fMin) {
        fail(QStringLiteral("Значение f min не может быть больше значения f max!"), m_Text1[2]);
        return false;
    }
    if (fMax < 0 || fMax > 100) {
        fail(QStringLiteral("Значение f max должно находиться в пределах от 0 до 100!"), m_Text1[2]);
        return false;
    }
    if (fMin < 0 || fMin > 100) {
        fail(QStringLiteral("Значение f min должно находиться в пределах от 0 до 100!"), m_Text1[3]);
        return false;
    }
    return true;
}

void ObjectPage::StoreObjectPage() {
    // The index is -1 until the first load, and it would lie past the end if the table had become
    // shorter since.
    if (m_object < 0 || m_object > Tables::lastIndex(*m_context.objects))
        return;
    ObjectRecord& o = (*m_context.objects)[std::size_t(m_object)];
    o.TempMax = PageSupport::leadingNumber(m_Text1[0]->text());
    o.TempMin = PageSupport::leadingNumber(m_Text1[1]->text());
    o.HumMax = PageSupport::leadingNumber(m_Text1[2]->text());
    o.HumMin = PageSupport::leadingNumber(m_Text1[3]->text());
    o.WavPathTempMax.setText(m_wav[0].path->text());
    o.WavPathTempMin.setText(m_wav[1].path->text());
    o.WavPathHumMax.setText(m_wav[2].path->text());
    o.WavPathHumMin.setText(m_wav[3].path->text());
    o.SoundAlarm = m_Check1->isChecked();
    o.ContinuousSound = m_Check2->isChecked();
    o.LogTemperature = m_CheckWriteToLog1[0]->isChecked();
    o.LogHumidity = m_CheckWriteToLog1[1]->isChecked();
    // A source that is not in its list (a device that has since become wet, say) shows no entry; storing then
    // keeps the stored source rather than inventing one.
    const auto source = [](const QComboBox* list, const QList<std::int16_t>& map, std::int16_t stored) {
        // The reverse of the selection in fillSourceList: with the map {0, 0, 4}, row 2 stores
        // device 4. An empty selection has index -1 and falls through to the stored value.
        const int k = list->currentIndex();
        if (k == 0)
            return std::int16_t(-1);
        if (k == 1)
            return std::int16_t(0);
        if (k >= 2 && k < map.size())
            return map[k];
        return stored;
    };
    o.TempSource = source(m_Combo2[0], m_TempSourceMap, o.TempSource);
    o.HumSource = source(m_Combo2[1], m_HumSourceMap, o.HumSource);
    // Only real objects are passed on to the main window's grid; a change to the template ends
    // with the record.
    if (m_object >= 1 && m_context.window != nullptr) {
        DeviceGrid* grid = m_context.window->grid();
        grid->setRowRefreshRequested(true);
        grid->Objects_Set(m_object);
    }
}
