/*
 * Builds a grid of four alarm rows in two groups, where rows 0 and 1 work through the first port
 * box and rows 2 and 3 through the second. load picks the device and the check box, whose state
 * decides whether the grid is shown and filled from that device's record. The two port slots found
 * while filling, or when a port is chosen, are what the manual switches and their captions use
 * afterwards. store copies the choices into the record handed to it.
 */
#include "LptControlTab.h"

#include "alarms/LptOutputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order is shared by the limit texts and by the record's channel, action and resting-state
// arrays, so row i means the same limit in each of them.
const QStringList RowCaptions = {QStringLiteral("t° max"), QStringLiteral("t° min"), QStringLiteral("f max"),
                                 QStringLiteral("f min")};

// Any text other than "LPT2", an empty one included, gives the LPT1 address.
std::int32_t portAddress(const QString& name) {
    return name == QLatin1String("LPT2") ? LptOutputs::Lpt2 : LptOutputs::Lpt1;
}

// The entries of the action and resting-state boxes carry the stored value.
void addEntries(QComboBox* box, const QList<std::pair<QString, int>>& entries) {
    for (const auto& [text, value] : entries)
        box->addItem(text, value);
}

// findData gives -1 for a value the box does not hold; the current selection then stays as it is.
void selectValue(QComboBox* box, int value) {
    const int k = box->findData(value);
    if (k >= 0)
        box->setCurrentIndex(k);
}

} // namespace

LptControlTab::LptControlTab(const DialogContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Управление внешними устройствами"));
    outer->addWidget(frame);
    outer->addStretch();
    auto* box = new QVBoxLayout(frame);
    m_cDevControl = new QCheckBox(QStringLiteral("Включить"));
    m_cDevControl->setObjectName(QStringLiteral("cDevControl"));
    box->addWidget(m_cDevControl);
    m_controls = new QWidget;
    box->addWidget(m_controls);
    auto* grid = new QGridLayout(m_controls);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList headings = {QString(),
                                  QString(),
                                  QStringLiteral("Канал:"),
                                  QStringLiteral("Действие:"),
                                  QStringLiteral("Основное состояние:"),
                                  QStringLiteral("Ручное управление:")};
    for (int c = 0; c < headings.size(); ++c)
        grid->addWidget(new QLabel(headings[c]), 0, c);
    int row = 1;
    for (int i = 0; i < 4; ++i) {
        // Rows 0 and 2 open a group with its port box, i / 2 giving port 0 or 1. The grid rows
        // come out as port 1, limits 2 and 3, separator 4, port 5, limits 6 and 7.
        if (i % 2 == 0) {
            if (i == 2) {
                auto* line = new QFrame;
                line->setFrameShape(QFrame::HLine);
                grid->addWidget(line, row++, 0, 1, 6);
            }
            auto* portLabel = new QLabel(QStringLiteral("Порт:"));
            m_cPort[i / 2] = new QComboBox;
            m_cPort[i / 2]->setObjectName(QStringLiteral("cPort_%1").arg(i / 2));
            m_cPort[i / 2]->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2")});
            portLabel->setBuddy(m_cPort[i / 2]);
            grid->addWidget(portLabel, row, 0);
            grid->addWidget(m_cPort[i / 2], row++, 1);
            const int slot = i / 2;
            // activated comes only from a user's choice, so loadControls can set the box without
            // writing to the record. The slot number is captured by value because the handler
            // outlives the loop.
            connect(m_cPort[slot], &QComboBox::activated, this, [this, slot] { portChosen(slot); });
        }
        auto* label = new QLabel(RowCaptions[i]);
        m_Text4[i] = new QLineEdit;
        m_Text4[i]->setObjectName(QStringLiteral("Text4_%1").arg(i));
        m_Text4[i]->setEnabled(false);
        m_Text4[i]->setMaximumWidth(60);
        m_Text4[i]->setAccessibleName(RowCaptions[i]);
        m_cChannel[i] = new QComboBox;
        m_cChannel[i]->setObjectName(QStringLiteral("cChannel_%1").arg(i));
        m_cChannel[i]->setAccessibleName(QStringLiteral("Канал ") + RowCaptions[i]);
        // Entry index and channel number are the same here, 0 to 7, which lets loading and storing
        // use the index directly.
        for (int b = 0; b < 8; ++b)
            m_cChannel[i]->addItem(QString::number(b));
        m_cAction[i] = new QComboBox;
        m_cAction[i]->setObjectName(QStringLiteral("cAction_%1").arg(i));
        m_cAction[i]->setAccessibleName(QStringLiteral("Действие ") + RowCaptions[i]);
        // The list order differs from the stored values (index 0 carries 1, index 1 carries 0), so
        // these boxes must be read and set through their item data, not their index.
        addEntries(m_cAction[i],
                   {{QStringLiteral("Вкл."), 1}, {QStringLiteral("Выкл."), 0}, {QStringLiteral("Нет"), 2}});
        m_cNormal[i] = new QComboBox;
        m_cNormal[i]->setObjectName(QStringLiteral("cNormal_%1").arg(i));
        m_cNormal[i]->setAccessibleName(QStringLiteral("Основное состояние ") + RowCaptions[i]);
        addEntries(m_cNormal[i], {{QStringLiteral("Вкл."), 1}, {QStringLiteral("Выкл."), 0}});
        m_bSwitch1[i] = new QPushButton(QStringLiteral("Включить"));
        m_bSwitch1[i]->setObjectName(QStringLiteral("bSwitch1_%1").arg(i));
        grid->addWidget(label, row, 0);
        grid->addWidget(m_Text4[i], row, 1);
        grid->addWidget(m_cChannel[i], row, 2);
        grid->addWidget(m_cAction[i], row, 3);
        grid->addWidget(m_cNormal[i], row, 4);
        grid->addWidget(m_bSwitch1[i], row++, 5);
        connect(m_cChannel[i], &QComboBox::activated, this, &LptControlTab::refreshSwitchCaptions);
        connect(m_bSwitch1[i], &QPushButton::clicked, this, [this, i] { switchClicked(i); });
    }
    // clicked is not emitted by setChecked, so load has to call applyControlRule itself.
    connect(m_cDevControl, &QCheckBox::clicked, this, &LptControlTab::applyControlRule);
    // The page keeps room for the outputs while they are hidden, so ticking the box never squeezes the window.
    QSizePolicy policy = m_controls->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_controls->setSizePolicy(policy);
    m_controls->hide();
}

// Looks the record up anew on each call instead of keeping a pointer. Gives null without a device
// table, for the initial -1 and for an index past the last device, so callers test the result
// first.
DeviceRecord* LptControlTab::record() const {
    if (m_context.devices == nullptr || m_device < 0 || m_device > Tables::lastIndex(*m_context.devices))
        return nullptr;
    return &(*m_context.devices)[std::size_t(m_device)];
}

// The device index must be set before record() is called, since the lookup depends on it. If no
// record is found, the box is cleared and the controls stay hidden.
void LptControlTab::load(int device, const std::array<QString, 4>& limitTexts) {
    m_device = device;
    for (int i = 0; i < 4; ++i)
        m_Text4[i]->setText(limitTexts[i]);
    const DeviceRecord* r = record();
    m_cDevControl->setChecked(r != nullptr && r->LptControl);
    applyControlRule();
}

void LptControlTab::setLimitText(int i, const QString& text) {
    m_Text4[i]->setText(text);
}

bool LptControlTab::controlOn() const {
    return m_cDevControl->isChecked();
}

// Each tick fills the controls from the record again: channel, action and resting-state choices
// not yet stored give way to the record's values, while a port choice survives because portChosen
// has already written it.
void LptControlTab::applyControlRule() {
    const bool on = m_cDevControl->isChecked();
    m_controls->setVisible(on);
    m_controls->setEnabled(on);
    if (on)
        loadControls();
}

void LptControlTab::loadControls() {
    const DeviceRecord* r = record();
    if (r == nullptr)
        return;
    if (m_context.lpt != nullptr) {
        m_TempPortSlot = m_context.lpt->FindLptPort(r->LptPortTemp);
        m_HumPortSlot = m_context.lpt->FindLptPort(r->LptPortHum);
    }
    const std::array<std::int32_t, 2> ports = {r->LptPortTemp, r->LptPortHum};
    // A port address that matches neither constant leaves its box unchanged.
    for (int s = 0; s < 2; ++s) {
        if (ports[s] == LptOutputs::Lpt2)
            m_cPort[s]->setCurrentIndex(1);
        else if (ports[s] == LptOutputs::Lpt1)
            m_cPort[s]->setCurrentIndex(0);
    }
    for (int i = 0; i < 4; ++i) {
        // The box has only eight entries; a larger stored number, such as 9, is skipped because an
        // out-of-range index would clear the selection.
        if (r->LptChannel[i] < 8)
            m_cChannel[i]->setCurrentIndex(r->LptChannel[i]);
        selectValue(m_cAction[i], r->LptAction[i]);
        selectValue(m_cNormal[i], r->LptNormal[i]);
    }
    // Comes last because the captions depend on both the port slots and the channels set above.
    refreshSwitchCaptions();
}

// Keeps the record and the cached slot in step. Choosing LPT2 in box 1 puts that address into
// LptPortHum and moves rows 2 and 3 to its slot; without a port object the slot becomes -1.
void LptControlTab::portChosen(int slot) {
    DeviceRecord* r = record();
    if (r == nullptr)
        return;
    const std::int32_t address = portAddress(m_cPort[slot]->currentText());
    int entry = -1;
    if (m_context.lpt != nullptr)
        entry = m_context.lpt->FindLptPort(address);
    if (slot == 0) {
        r->LptPortTemp = address;
        m_TempPortSlot = entry;
    } else {
        r->LptPortHum = address;
        m_HumPortSlot = entry;
    }
    refreshSwitchCaptions();
}

void LptControlTab::switchClicked(int i) {
    if (m_context.lpt == nullptr || !m_context.lpt->LptAvailable())
        return;
    bool ok = false;
    const int channel = m_cChannel[i]->currentText().toInt(&ok);
    if (!ok)
        return;
    // For row 3 with channel 5 this toggles channel 5 on the second port's slot. The captions of
    // all four rows are refreshed because rows may share a port and channel.
    m_context.lpt->toggleLptBit(i < 2 ? m_TempPortSlot : m_HumPortSlot, channel);
    refreshSwitchCaptions();
}

void LptControlTab::refreshSwitchCaptions() {
    // All channels are read before any caption is touched, so one unreadable channel leaves the
    // four captions as they were.
    std::array<int, 4> channels{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        channels[i] = m_cChannel[i]->currentText().toInt(&ok);
        if (!ok)
            return;
    }
    for (int i = 0; i < 4; ++i) {
        const int entry = i < 2 ? m_TempPortSlot : m_HumPortSlot;
        const bool on = m_context.lpt != nullptr && m_context.lpt->bitState(entry, channels[i]);
        // The caption names what the next click will do: a set bit offers "Выключить", while a
        // clear bit or no port object offers "Включить".
        m_bSwitch1[i]->setText(on ? QStringLiteral("Выключить") : QStringLiteral("Включить"));
    }
}

void LptControlTab::store(DeviceRecord& r) const {
    r.LptControl = m_cDevControl->isChecked();
    // With the box unticked only the flag is written, and the record keeps its earlier ports,
    // channels, actions and resting states.
    if (!r.LptControl)
        return;
    r.LptPortTemp = portAddress(m_cPort[0]->currentText());
    r.LptPortHum = portAddress(m_cPort[1]->currentText());
    for (int i = 0; i < 4; ++i) {
        // A box with no selection has index -1, and its stored value is left alone.
        if (m_cChannel[i]->currentIndex() >= 0)
            r.LptChannel[i] = static_cast<std::uint8_t>(m_cChannel[i]->currentIndex());
        // The item data is stored, not the position: "Вкл." is at index 0 but stores 1.
        if (m_cAction[i]->currentIndex() >= 0)
            r.LptAction[i] = static_cast<std::uint8_t>(m_cAction[i]->currentData().toInt());
        if (m_cNormal[i]->currentIndex() >= 0)
            r.LptNormal[i] = static_cast<std::uint8_t>(m_cNormal[i]->currentData().toInt());
    }
}
