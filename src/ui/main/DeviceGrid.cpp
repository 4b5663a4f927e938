#include "DeviceGrid.h"

#include "NumberFormat.h"
#include "Pictures.h"
#include "ReadingCode.h"
#include "SettingsStore.h"
#include "Twips.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>

#include <cmath>

namespace {

const QStringList& headerTexts() {
    static const QStringList texts = {QString(),
                                      QStringLiteral("Объект / Устройство"),
                                      QStringLiteral("ID"),
                                      QStringLiteral("Тип"),
                                      QStringLiteral("Серийный номер"),
                                      QStringLiteral("t (°C)"),
                                      QStringLiteral("Мин. t"),
                                      QStringLiteral("Макс. t"),
                                      QStringLiteral("f (%)"),
                                      QStringLiteral("Мин. f"),
                                      QStringLiteral("Макс. f"),
                                      QStringLiteral("Сигнал"),
                                      QStringLiteral("(Мин. t) Звуковой файл"),
                                      QStringLiteral("(Макс. t) Звуковой файл"),
                                      QStringLiteral("(Мин. f) Звуковой файл"),
                                      QStringLiteral("(Макс. f) Звуковой файл")};
    return texts;
}

struct FamilyNames {
    const char* type;
    const char* prefix;
};

FamilyNames familyNames(int family) {
    switch (family) {
    case 16:
        return {"DS18S20", "DS10_"};
    case 40:
        return {"DS18B20", "DS28_"};
    case 129:
        return {"DS2401", "DS81_"};
    case 18:
        return {"DS2406", "DS12_"};
    default:
        return {"", ""};
    }
}

QString threeDigits(int index) {
    return QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

QString temperatureText(float value) {
    return value > ReadingCode::NoValue ? Numbers::floatText(value) : QString();
}

QString humidityText(float value) {
    return value > ReadingCode::NoValue ? NumberFormat::withDecimals(1).format(value) : QString();
}

QString soundSwitchText(bool on) {
    return on ? QStringLiteral("Вкл.") : QStringLiteral("Выкл.");
}

QString serialText(const DeviceRecord& d) {
    QStringList bytes;
    for (int i = 0; i < 8; ++i)
        bytes.append(QStringLiteral("%1").arg(d.Rom[i] & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
    return bytes.join(QLatin1Char(' '));
}

// Drawing is switched off around bulk changes so the grid repaints once.
class DrawingOff {
public:
    explicit DrawingOff(QWidget* w)
        : m_widget(w)
        , m_wasOn(w->updatesEnabled()) {
        m_widget->setUpdatesEnabled(false);
    }
    ~DrawingOff() { m_widget->setUpdatesEnabled(m_wasOn); }
    DrawingOff(const DrawingOff&) = delete;
    DrawingOff& operator=(const DrawingOff&) = delete;

private:
    QWidget* m_widget;
    bool m_wasOn;
};

// The default widths were chosen for the original system font (MS Sans Serif, 8 pt), which writes a digit in 6
// pixels at 96 DPI (90 twips), and for a grid that kept about 5 pixels (75 twips) of each cell for its margins and
// grid line.
constexpr double OriginalDigitTwips = 90.0;
constexpr int OriginalCellPaddingTwips = 75;

const QString UnfoldedMarker = QStringLiteral("  ");
const QString FoldedMarker = QStringLiteral(" ");

} // namespace

DeviceGrid::DeviceGrid(DeviceTable& devices, ObjectTable& objects, SettingsStore& store, QWidget* parent)
    : QTableWidget(parent)
    , m_devices(devices)
    , m_objects(objects)
    , m_store(store) {
    setObjectName(QStringLiteral("Fgrid"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    // The column widths are set in twips for a small dialog font; a larger one would cut most texts.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    horizontalHeader()->setFont(small);
    // A text its column still cuts shows an ellipsis; its tooltip holds the whole text.
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    setIconSize(QSize(13, 13));
    setColumnCount(ColumnLayout::ColumnCount);
    setHorizontalHeaderLabels(headerTexts());
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
}

Twips DeviceGrid::twips() const {
    return Twips::forWidget(this);
}

QColor DeviceGrid::toQColor(std::int32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QTableWidgetItem* DeviceGrid::cell(int row, int column) const {
    // item() gives nothing outside the table itself; a pass asks for thousands of cells.
    return row >= 1 ? item(row - 1, column) : nullptr;
}

QString DeviceGrid::cellText(int row, int column) const {
    const QTableWidgetItem* it = cell(row, column);
    return it ? it->text() : QString();
}

void DeviceGrid::setCellText(int row, int column, const QString& text) {
    QTableWidgetItem* it = cell(row, column);
    // A pass writes every value cell, most with the text they already show: only a change is worth a notice.
    if (!it || it->text() == text)
        return;
    {
        const QSignalBlocker quiet(model());
        it->setText(text);
    }
    noteChanged(row - 1, column);
}

void DeviceGrid::noteChanged(int row, int column) {
    if (m_changedTop < 0) {
        m_changedTop = m_changedBottom = row;
        m_changedLeft = m_changedRight = column;
        QMetaObject::invokeMethod(this, &DeviceGrid::tellChanged, Qt::QueuedConnection);
        return;
    }
    m_changedTop = std::min(m_changedTop, row);
    m_changedBottom = std::max(m_changedBottom, row);
    m_changedLeft = std::min(m_changedLeft, column);
    m_changedRight = std::max(m_changedRight, column);
}

void DeviceGrid::tellChanged() {
    if (m_changedTop < 0)
        return;
    const QModelIndex topLeft = model()->index(m_changedTop, m_changedLeft);
    const QModelIndex bottomRight = model()->index(m_changedBottom, m_changedRight);
    m_changedTop = m_changedBottom = m_changedLeft = m_changedRight = -1;
    QList<int> roles = {Qt::DisplayRole, Qt::EditRole};
    if (m_changedBackground)
        roles.append(Qt::BackgroundRole);
    m_changedBackground = false;
    // The table may have shrunk since: then the whole of it is told.
    if (topLeft.isValid() && bottomRight.isValid())
        emit model()->dataChanged(topLeft, bottomRight, roles);
    else if (rowCount() > 0 && columnCount() > 0)
        emit model()->dataChanged(model()->index(0, 0), model()->index(rowCount() - 1, columnCount() - 1));
}

void DeviceGrid::setCellBackground(int row, int column, std::int32_t colour) {
    QTableWidgetItem* it = cell(row, column);
    const QColor wanted = toQColor(colour);
    if (!it || (it->background().style() == Qt::SolidPattern && it->background().color() == wanted))
        return;
    {
        const QSignalBlocker quiet(model());
        it->setBackground(wanted);
    }
    m_changedBackground = true;
    noteChanged(row - 1, column);
}

QColor DeviceGrid::cellBackground(int row, int column) const {
    const QTableWidgetItem* it = cell(row, column);
    if (!it || it->background().style() == Qt::NoBrush)
        return palette().color(QPalette::Base);
    return it->background().color();
}

QColor DeviceGrid::cellForeground(int row, int column) const {
    const QTableWidgetItem* it = cell(row, column);
    if (!it || it->foreground().style() == Qt::NoBrush)
        return palette().color(QPalette::Text);
    return it->foreground().color();
}

bool DeviceGrid::gridRowHidden(int row) const {
    return row >= 1 && row <= rowCount() && isRowHidden(row - 1);
}

void DeviceGrid::FillTable() {
    const DrawingOff off(this);
    const int objectCount = Tables::lastIndex(m_objects);
    const int deviceCount = Tables::lastIndex(m_devices);

    clearContents();
    setColumnCount(ColumnLayout::ColumnCount);
    setRowCount(std::max(0, objectCount) + std::max(0, deviceCount));
    FlexGridLayot(QStringLiteral("load"));
    setHorizontalHeaderLabels(headerTexts());

    Tables::rebuildDeviceLists(m_devices, m_objects);

    m_rowMap.assign(static_cast<std::size_t>(rowCount()) + 1, RowEntry{});
    for (int d = 1; d <= deviceCount; ++d)
        m_devices[d].GridRow = 0;
    int r = 0;
    for (int o = 1; o <= objectCount; ++o) {
        ObjectRecord& obj = m_objects[o];
        ++r;
        m_rowMap[r] = {RowKind::Object, static_cast<std::int16_t>(o)};
        obj.GridRow = static_cast<std::int16_t>(r);
        setRowHidden(r - 1, false);
        writeObjectRow(r, o);
        for (int k = 1; k <= obj.DeviceCount && k < obj.Devices.size(); ++k) {
            const int d = obj.Devices[k];
            if (d < 1 || d > deviceCount)
                continue;
            ++r;
            m_rowMap[r] = {RowKind::Device, static_cast<std::int16_t>(d)};
            m_devices[d].GridRow = static_cast<std::int16_t>(r);
            setRowHidden(r - 1, false);
            writeDeviceRow(r, d);
        }
    }
    // Devices whose object does not exist get no row; the table ends after the last listed one.
    if (r < rowCount()) {
        setRowCount(r);
        m_rowMap.resize(static_cast<std::size_t>(r) + 1);
    }
    for (int o = 1; o <= objectCount; ++o) {
        if (m_objects[o].Folded)
            FoldUnfold(m_objects[o].GridRow, 0);
    }
}

void DeviceGrid::writeObjectRow(int row, int o) {
    const ObjectRecord& obj = m_objects[o];
    const int r = row - 1;
    for (int c = 0; c < ColumnLayout::ColumnCount; ++c) {
        auto* it = new QTableWidgetItem();
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        it->setBackground(toQColor(ObjectRowBackground));
        it->setForeground(QColor(Qt::black));
        setItem(r, c, it);
    }
    setFoldPicture(row, UnfoldedMarker, obj.DeviceCount);
    setCellText(row, 1, obj.Name.text().trimmed());
    setCellText(row, 2, QStringLiteral(" OBJ_") + threeDigits(o));
    item(r, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignBottom);
    setCellText(row, 5, temperatureText(obj.Temperature));
    setCellText(row, 8, humidityText(obj.Humidity));
    writeLimitsAndSounds(row, obj.TempMin, obj.TempMax, obj.HumMin, obj.HumMax, obj.SoundAlarm,
                         obj.WavPathTempMin.text().trimmed(), obj.WavPathTempMax.text().trimmed());
    setCellText(row, 14, obj.WavPathHumMin.text().trimmed());
    setCellText(row, 15, obj.WavPathHumMax.text().trimmed());
}

void DeviceGrid::writeDeviceRow(int row, int d) {
    const DeviceRecord& dev = m_devices[d];
    const int r = row - 1;
    for (int c = 0; c < ColumnLayout::ColumnCount; ++c) {
        auto* it = new QTableWidgetItem();
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(r, c, it);
    }
    const FamilyNames names = familyNames(dev.family());
    setCellText(row, 1, dev.Name.text().trimmed());
    setCellText(row, 2, QLatin1String(names.prefix) + threeDigits(d));
    item(r, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignBottom);
    setCellText(row, 3, QLatin1String(names.type));
    setCellText(row, 4, serialText(dev));
    setCellText(row, 5, temperatureText(dev.Temperature));
    setCellText(row, 8, humidityText(dev.Humidity));
    writeLimitsAndSounds(row, dev.TempMin, dev.TempMax, dev.HumMin, dev.HumMax, dev.SoundAlarm,
                         dev.WavPathTempMin.text().trimmed(), dev.WavPathTempMax.text().trimmed());
    setCellText(row, 14, dev.WavPathHumMin.text().trimmed());
    setCellText(row, 15, dev.WavPathHumMax.text().trimmed());
    if (!dev.Enabled)
        setRowForeground(row, 1, toQColor(DisabledText));
}

void DeviceGrid::writeLimitsAndSounds(int row, float tMin, float tMax, float hMin, float hMax, bool sound,
                                      const QString& wavTMin, const QString& wavTMax) {
    setCellText(row, 6, Numbers::floatText(tMin));
    setCellText(row, 7, Numbers::floatText(tMax));
    setCellText(row, 9, Numbers::floatText(hMin));
    setCellText(row, 10, Numbers::floatText(hMax));
    setCellText(row, 11, soundSwitchText(sound));
    setCellText(row, 12, wavTMin);
    setCellText(row, 13, wavTMax);
}

void DeviceGrid::setRowForeground(int row, int firstColumn, const QColor& colour) {
    for (int c = firstColumn; c < ColumnLayout::ColumnCount; ++c) {
        if (QTableWidgetItem* it = cell(row, c))
            it->setForeground(colour);
    }
}

void DeviceGrid::setFoldPicture(int row, const QString& marker, int deviceCount) {
    QTableWidgetItem* it = cell(row, 0);
    if (!it)
        return;
    it->setText(marker);
    QString picture = marker == FoldedMarker ? QStringLiteral("Unfold") : QStringLiteral("Fold");
    if (deviceCount == 0)
        picture = QStringLiteral("Empty");
    it->setIcon(Pictures::foldPicture(picture));
    it->setData(Qt::UserRole, picture);
}

void DeviceGrid::FoldUnfold(int row, int col) {
    const DrawingOff off(this);
    if (row < 1 || row > rowCount() || cellText(row, 0).isEmpty())
        return;
    setCurrentCell(row - 1, col);
    const RowEntry entry = m_rowMap[static_cast<std::size_t>(row)];
    ObjectRecord* obj =
        (entry.kind == RowKind::Object && entry.index >= 1 && entry.index <= Tables::lastIndex(m_objects))
            ? &m_objects[entry.index]
            : nullptr;
    const int deviceCount = obj ? obj->DeviceCount : 0;
    setFoldPicture(row, cellText(row, 0) == FoldedMarker ? UnfoldedMarker : FoldedMarker, deviceCount);
    if (row == rowCount())
        return;
    const bool hide = !isRowHidden(row);
    for (int r = row + 1; r <= rowCount() && cellText(r, 0).isEmpty(); ++r)
        setRowHidden(r - 1, hide);
    if (obj)
        obj->Folded = hide;
}

void DeviceGrid::DS1820_Set(int n) {
    const bool requested = m_rowRefreshRequested;
    m_rowRefreshRequested = false;
    if (!requested || n < 1 || n > Tables::lastIndex(m_devices))
        return;
    DeviceRecord& dev = m_devices[n];
    const int row = dev.GridRow;
    if (row >= 1 && row <= rowCount()) {
        setCellText(row, 1, dev.Name.text().trimmed());
        writeLimitsAndSounds(row, dev.TempMin, dev.TempMax, dev.HumMin, dev.HumMax, dev.SoundAlarm,
                             dev.WavPathTempMin.text().trimmed(), dev.WavPathTempMax.text().trimmed());
        setCurrentCell(row - 1, currentColumn() < 0 ? 1 : currentColumn());
    }
    if (dev.Enabled) {
        setRowForeground(row, 1, QColor(Qt::black));
    } else {
        setCellText(row, 5, QStringLiteral("Выкл."));
        dev.Temperature = ReadingCode::NoValue;
        setRowForeground(row, 1, toQColor(DisabledText));
    }
    emit deviceRowRefreshed(n);
}

void DeviceGrid::Objects_Set(int n) {
    const bool requested = m_rowRefreshRequested;
    m_rowRefreshRequested = false;
    if (!requested || n < 1 || n > Tables::lastIndex(m_objects))
        return;
    const ObjectRecord& obj = m_objects[n];
    const int row = obj.GridRow;
    if (row >= 1 && row <= rowCount()) {
        setCellText(row, 1, obj.Name.text().trimmed());
        writeLimitsAndSounds(row, obj.TempMin, obj.TempMax, obj.HumMin, obj.HumMax, obj.SoundAlarm,
                             obj.WavPathTempMin.text().trimmed(), obj.WavPathTempMax.text().trimmed());
        setCurrentCell(row - 1, currentColumn() < 0 ? 1 : currentColumn());
    }
    emit objectRowRefreshed(n);
}

int DeviceGrid::columnWidthTwips(int column) const {
    if (isColumnHidden(column))
        return 0;
    const int px = columnWidth(column);
    // The width we set reads back exactly, so a save does not drift by rounding.
    if (px == twips().toPixels(m_appliedTwips[column]))
        return m_appliedTwips[column];
    return twips().toTwips(px);
}

void DeviceGrid::applyColumnWidth(int column, int widthTwips) {
    m_appliedTwips[column] = widthTwips;
    if (widthTwips <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    setColumnWidth(column, twips().toPixels(widthTwips));
}

double DeviceGrid::fontWidthScale() const {
    // The values and serial numbers are digits, so the digits' width decides; never narrower than designed.
    const QString digits = QStringLiteral("0123456789");
    const double digitTwips = QFontMetricsF(font()).horizontalAdvance(digits) / digits.size() * twips().twipsPerPixel();
    return std::max(1.0, digitTwips / OriginalDigitTwips);
}

int DeviceGrid::cellPaddingPixels() const {
    // The item delegate's text margin on each side, the grid line, and a pixel for rounding the text's width.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return 2 * margin + (showGrid() ? 1 : 0) + 1;
}

int DeviceGrid::defaultWidthTwips(int column) const {
    // The room the original font had for text, widened for ours, plus our own margins.
    const int textTwips = std::max(0, ColumnLayout::defaultWidth(column) - OriginalCellPaddingTwips);
    const double textPixels = textTwips * fontWidthScale() / twips().twipsPerPixel();
    return twips().toTwips(static_cast<int>(std::ceil(textPixels)) + cellPaddingPixels());
}

QString DeviceGrid::cellToolTip(int row, int column) const {
    const QTableWidgetItem* it = cell(row, column);
    if (!it || it->text().isEmpty() || isColumnHidden(column))
        return QString();
    // The room the item delegate gives the text: the column less the margins and grid line, and the icon.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    double room = columnWidth(column) - cellPaddingPixels();
    if (!it->icon().isNull())
        room -= iconSize().width() + 2 * margin;
    const QFontMetricsF fm(it->font().resolve(font()));
    return fm.horizontalAdvance(it->text()) > room ? it->text() : QString();
}

bool DeviceGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? cellToolTip(index.row() + 1, index.column()) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

void DeviceGrid::FlexGridLayot(const QString& operation) {
    if (operation == QLatin1String("load")) {
        ColumnLayout::Widths defaults{};
        for (int c = 0; c < ColumnLayout::ColumnCount; ++c)
            defaults[c] = defaultWidthTwips(c);
        m_layout.load(m_store, defaults);
        for (int c = 0; c < ColumnLayout::ColumnCount; ++c)
            applyColumnWidth(c, m_layout.visible(c) ? m_layout.width(c) : 0);
    } else if (operation == QLatin1String("save")) {
        for (int c = 0; c < ColumnLayout::ColumnCount; ++c) {
            const int w = columnWidthTwips(c);
            if (w > 0)
                m_layout.setWidth(c, w);
        }
        m_layout.save(m_store);
    }
}

void DeviceGrid::buildColumnMenu() {
    if (m_columnMenu)
        return;
    m_columnMenu = new QMenu(this);
    m_columnMenu->setObjectName(QStringLiteral("mnuPopMain"));
    QAction* hidden = m_columnMenu->addAction(QString());
    hidden->setObjectName(QStringLiteral("mnuGrids0"));
    hidden->setVisible(false);
    for (int k = 1; k <= ColumnLayout::ColumnCount; ++k) {
        const int column = k - 1;
        const QString caption = column == 0 ? QStringLiteral("Свернуть/развернуть") : headerTexts().at(column);
        QAction* a = m_columnMenu->addAction(caption);
        a->setObjectName(QStringLiteral("mnuGrids%1").arg(k));
        a->setCheckable(true);
        a->setChecked(m_layout.visible(column));
        connect(a, &QAction::triggered, this, [this, k] { columnItemClicked(k); });
    }
    QAction* bar = m_columnMenu->addSeparator();
    bar->setObjectName(QStringLiteral("mnuPopBar0"));
    bar->setVisible(false);
}

void DeviceGrid::columnItemClicked(int k) {
    const int j = k - 1;
    if (j < 0 || j >= ColumnLayout::ColumnCount)
        return;
    const bool nowVisible = !m_layout.visible(j);
    m_layout.setVisible(j, nowVisible);
    if (nowVisible) {
        if (m_layout.width(j) == 0)
            m_layout.setWidth(j, 300);
        applyColumnWidth(j, m_layout.width(j));
    } else {
        m_layout.setWidth(j, columnWidthTwips(j));
        applyColumnWidth(j, 0);
    }
    if (m_columnMenu) {
        if (QAction* a = m_columnMenu->findChild<QAction*>(QStringLiteral("mnuGrids%1").arg(k)))
            a->setChecked(nowVisible);
    }
}

bool DeviceGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && m_columnMenu) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            m_columnMenu->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

void DeviceGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int r = rowAt(pos.y());
    const int c = columnAt(pos.x());
    doubleClickAt(r < 0 ? 0 : r + 1, c);
}

void DeviceGrid::doubleClickAt(int row, int column) {
    if (row <= 0 || row > rowCount() || column < 0)
        return;
    if (column == 0) {
        FoldUnfold(row, column);
        return;
    }
    const RowEntry entry = m_rowMap[static_cast<std::size_t>(row)];
    const QString prefix = entry.kind == RowKind::Object ? QStringLiteral("Objects_") : QStringLiteral("DS18X20_");
    emit objectManagerRequested(prefix + QString::number(entry.index));
}
