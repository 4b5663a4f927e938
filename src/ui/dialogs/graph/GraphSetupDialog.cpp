#include "GraphSetupDialog.h"

#include "ChartColours.h"
#include "GraphAxisTab.h"
#include "GraphFeed.h"
#include "GraphGeneralTab.h"
#include "GraphLiteWG.h"
#include "NumberFormat.h"
#include "Prompts.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct Bounds {
    double low;
    double high;
};

// The accepted range of each field, both ends included.
constexpr std::array<Bounds, 5> FieldBounds = {{{-55, 125}, {-55, 125}, {0.1, 25}, {1, 1000}, {10, 1000}}};

bool parseNumber(const QString& text, double& out) {
    return Numbers::parseDouble(text, QLocale(), out);
}

QString flagText(bool v) {
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

GraphSetupDialog::GraphSetupDialog(const Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_c(context) {
    setObjectName(QStringLiteral("frmGraphSetup"));
    setWindowTitle(QStringLiteral("Настройка графика"));
    setModal(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_general = new GraphGeneralTab(m_tabs);
    m_axis = new GraphAxisTab(m_tabs);
    m_tabs->addTab(m_general, QStringLiteral("Общие"));
    m_tabs->addTab(m_axis, QStringLiteral("Настройка осей"));

    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_ok = makeButton("cmdOK", QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_apply = makeButton("cmdApply", QStringLiteral("Применить"));
    m_cancel = makeButton("cmdCancel", QStringLiteral("Отмена"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_tabs);
    column->addLayout(buttons);
    // The window keeps the size its controls need: a fixed dialog border.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &GraphSetupDialog::cmdOK_Click);
    connect(m_apply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (int i = 0; i < 2; ++i)
        connect(m_general->Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(m_general->ColorCommand[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { ColorCommand_Click(i); });
    connect(m_axis->autoScale, &QCheckBox::toggled, this, &GraphSetupDialog::Check1_Click5);
    for (QLineEdit* edit : m_axis->Text1)
        edit->installEventFilter(this);
    for (QListWidget* list : m_general->List1)
        list->installEventFilter(this);

    Form_Load();
    connect(m_axis->Text1[4], &QLineEdit::textEdited, this, [this] { m_seriesListChanged = true; });
}

GraphSetupDialog::~GraphSetupDialog() = default;

QString GraphSetupDialog::rangeMessage(int field) {
    switch (field) {
    case 0:
    case 1:
        return QStringLiteral("Данное поле должно иметь значение в интервале от -55 до 125");
    case 2:
        return QStringLiteral("Данное поле должно иметь значение в интервале от 0,1 до 25");
    case 3:
        return QStringLiteral("Данное поле должно иметь значение в интервале от 1 до 1000");
    default:
        return QStringLiteral("Данное поле должно иметь значение в интервале от 10 до 1000");
    }
}

void GraphSetupDialog::Form_Load() {
    for (int i = 1; i <= Tables::lastIndex(m_c.devices); ++i) {
        const DeviceRecord& d = m_c.devices[std::size_t(i)];
        m_general->List1[d.ShowOnGraph ? 1 : 0]->addItem(d.Name.text());
    }
    const ChartProperties& p = m_c.feed.chart().properties();
    m_general->Check1[1]->setChecked(p.DisplayLegend);
    m_general->Check1[4]->setChecked(p.PlotPoints);
    m_general->Check1[2]->setChecked(p.VerticalGrid);
    m_general->Check1[3]->setChecked(p.HorisontalGrid);
    m_axis->autoScale->setChecked(p.AutoScale);
    m_general->Check1[6]->setChecked(m_c.feed.GraphChangesOnly());
    m_axis->Text1[0]->setText(Numbers::doubleText(p.HighScale));
    m_axis->Text1[1]->setText(Numbers::doubleText(p.LowScale));
    m_axis->Text1[2]->setText(Numbers::floatText(static_cast<float>(p.VerticalTickInterval)));
    m_axis->Text1[3]->setText(Numbers::floatText(static_cast<float>(p.HorizontalTickFrequency)));
    m_axis->Text1[4]->setText(QString::number(m_c.feed.DataPoints()));
    const int format = m_c.feed.GraphTimeFormat();
    if (format >= 0 && format < 4)
        m_axis->Option1[std::size_t(format)]->setChecked(true);
    Check1_Click5();
    m_seriesListChanged = false;
    m_tabs->setCurrentIndex(0);
}

void GraphSetupDialog::Check1_Click5() {
    const bool manual = !m_axis->autoScale->isChecked();
    for (std::size_t i : {0u, 1u}) {
        m_axis->Text1[i]->setEnabled(manual);
        m_axis->labels[i]->setEnabled(manual);
    }
}

void GraphSetupDialog::Command1_Click(int index) {
    QListWidget* from = m_general->List1[std::size_t(index == 0 ? 0 : 1)];
    QListWidget* to = m_general->List1[std::size_t(index == 0 ? 1 : 0)];
    QListWidgetItem* item = from->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    m_seriesListChanged = true;
    if (index == 0 && to->count() >= MaxSeries) {
        m_c.prompts.message(this, limitMessage(), MessageIcon::Information, Prompts::Buttons::Ok,
                            QStringLiteral("Внимание"));
        return;
    }
    to->addItem(from->takeItem(from->row(item)));
    from->clearSelection();
    to->clearSelection();
    if (index == 1)
        m_general->ColorCommand[1]->setEnabled(false);
}

void GraphSetupDialog::ColorCommand_Click(int index) {
    GraphLiteWG& chart = m_c.feed.chart();
    ChartProperties& p = chart.properties();
    auto pick = [this, &chart](std::int32_t current) {
        const std::optional<QColor> chosen =
            m_c.prompts.PickColour(this, ChartColours::toQColor(current, chart.palette()));
        return chosen ? ChartColours::fromQColor(*chosen) : current;
    };
    if (index == 1) {
        QListWidgetItem* item = m_general->List1[1]->currentItem();
        if (item == nullptr || !item->isSelected())
            return;
        // Devices are found by name; of two with the same name the first one is meant.
        for (int i = 1; i <= Tables::lastIndex(m_c.devices); ++i) {
            DeviceRecord& d = m_c.devices[std::size_t(i)];
            if (d.Name.text() != item->text())
                continue;
            d.GraphColor = pick(d.GraphColor);
            m_c.feed.GraphChange();
            break;
        }
    } else if (index == 0) {
        p.BackColor = pick(p.BackColor);
    } else if (index == 2) {
        p.GridColor = pick(p.GridColor);
    } else {
        p.ForeColor = pick(p.ForeColor);
    }
    chart.Refresh();
}

bool GraphSetupDialog::fieldValue(int index, double& value) const {
    const Bounds b = FieldBounds[std::size_t(index)];
    return parseNumber(m_axis->Text1[std::size_t(index)]->text(), value) && value >= b.low && value <= b.high;
}

bool GraphSetupDialog::Text1_LostFocus(int index) {
    double v = 0;
    if (fieldValue(index, v))
        return true;
    QLineEdit* edit = m_axis->Text1[std::size_t(index)];
    m_checking = true;
    m_c.prompts.message(this, rangeMessage(index), MessageIcon::None, Prompts::Buttons::Ok);
    m_checking = false;
    m_tabs->setCurrentWidget(m_axis);
    // After the focus change that triggered the check has finished. Whatever field loses the focus to this
    // return is not being left by the user; checking it too would bounce the focus between two bad fields.
    QMetaObject::invokeMethod(
        edit,
        [this, edit] {
            m_returningFocus = true;
            edit->setFocus(Qt::OtherFocusReason);
            m_returningFocus = false;
            edit->selectAll();
        },
        Qt::QueuedConnection);
    return false;
}

bool GraphSetupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !m_checking && !m_returningFocus) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving for another window or a pop-up is not leaving the field. The dialog's buttons are not checked
        // here either: "Отмена" drops the edit, and "OK" and "Применить" check every field themselves, so one
        // click gives one message.
        const QWidget* next = QApplication::focusWidget();
        const bool leftForField = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                                  next != m_cancel && next != m_ok && next != m_apply;
        for (std::size_t i = 0; i < m_axis->Text1.size(); ++i) {
            if (watched == m_axis->Text1[i] && leftForField)
                Text1_LostFocus(int(i));
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Entering the list of shown devices offers their colour; the other list does not.
        if (watched == m_general->List1[1])
            m_general->ColorCommand[1]->setEnabled(true);
        else if (watched == m_general->List1[0])
            m_general->ColorCommand[1]->setEnabled(false);
    }
    return QDialog::eventFilter(watched, event);
}

bool GraphSetupDialog::cmdApply_Click() {
    // A field left without its check (the window was left by the keyboard first) is refused as the check would.
    // The value step is hidden and recomputed by every plot, and the marks are locked while the scale is
    // automatic: what the chart itself put there is carried through unchecked.
    const bool marksEditable = !m_axis->autoScale->isChecked();
    for (int i : {0, 1, 3, 4}) {
        if (i < 2 && !marksEditable)
            continue;
        double v = 0;
        if (!fieldValue(i, v)) {
            Text1_LostFocus(i);
            return false;
        }
    }

    QStringList shown;
    for (int r = 0; r < m_general->List1[1]->count(); ++r)
        shown << m_general->List1[1]->item(r)->text();
    for (int i = 1; i <= Tables::lastIndex(m_c.devices); ++i) {
        DeviceRecord& d = m_c.devices[std::size_t(i)];
        d.ShowOnGraph = shown.contains(d.Name.text());
    }

    if (m_seriesListChanged) {
        double points = 0;
        parseNumber(m_axis->Text1[4]->text(), points);
        m_c.feed.setDataPoints(static_cast<std::int16_t>(std::nearbyint(points)));
        m_c.feed.GraphChange2();
        m_c.feed.UpdateGraphT();
    }

    GraphLiteWG& chart = m_c.feed.chart();
    ChartProperties& p = chart.properties();
    p.DisplayLegend = m_general->Check1[1]->isChecked();
    p.PlotPoints = m_general->Check1[4]->isChecked();
    p.VerticalGrid = m_general->Check1[2]->isChecked();
    p.HorisontalGrid = m_general->Check1[3]->isChecked();
    p.AutoScale = m_axis->autoScale->isChecked();
    double v = 0;
    if (parseNumber(m_axis->Text1[0]->text(), v))
        p.HighScale = v;
    if (parseNumber(m_axis->Text1[1]->text(), v))
        p.LowScale = v;
    if (parseNumber(m_axis->Text1[2]->text(), v))
        p.VerticalTickInterval = static_cast<float>(v);
    if (parseNumber(m_axis->Text1[3]->text(), v))
        p.HorizontalTickFrequency = static_cast<float>(v);

    std::int16_t format = 3;
    for (std::size_t i = 0; i < m_axis->Option1.size(); ++i) {
        if (m_axis->Option1[i]->isChecked()) {
            format = static_cast<std::int16_t>(i);
            break;
        }
    }
    m_c.feed.setGraphTimeFormat(format);
    m_c.feed.setGraphChangesOnly(m_general->Check1[6]->isChecked());
    if (m_c.saveDeviceSettings)
        m_c.saveDeviceSettings();
    m_c.feed.GraphChange();
    chart.Refresh();
    writeOptions();
    m_seriesListChanged = false;
    return true;
}

void GraphSetupDialog::writeOptions() {
    const ChartProperties& p = m_c.feed.chart().properties();
    const QString section = GraphFeed::section();
    auto put = [this, &section](const char* key, const QString& value) {
        m_c.store.setValue(section, QLatin1String(key), value);
    };
    put("BackColor", QString::number(p.BackColor));
    put("ForeColor", QString::number(p.ForeColor));
    put("GridColor", QString::number(p.GridColor));
    put("LowScale", Numbers::doubleText(p.LowScale));
    put("HighScale", Numbers::doubleText(p.HighScale));
    put("AutoScale", flagText(p.AutoScale));
    put("VerticalTickInterval", Numbers::floatText(static_cast<float>(p.VerticalTickInterval)));
    put("HorizontalTickFrequency", Numbers::floatText(static_cast<float>(p.HorizontalTickFrequency)));
    put("PlotPoints", flagText(p.PlotPoints));
    put("DisplayLegend", flagText(p.DisplayLegend));
    put("VerticalGrid", flagText(p.VerticalGrid));
    put("HorisontalGrid", flagText(p.HorisontalGrid));
    put("DataPoints", QString::number(m_c.feed.DataPoints()));
    put("GraphChangesOnly", flagText(m_c.feed.GraphChangesOnly()));
    put("GraphTimeFormat", QString::number(m_c.feed.GraphTimeFormat()));
    m_c.store.sync();
}

void GraphSetupDialog::cmdOK_Click() {
    if (cmdApply_Click())
        accept();
}

void GraphSetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - rect().center());
    }
}
