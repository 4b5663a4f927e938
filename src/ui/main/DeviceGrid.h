#pragma once

#include "ColumnLayout.h"
#include "Tables.h"

#include <QTableWidget>

#include <cstdint>
#include <vector>

class QMenu;
class SettingsStore;
class Twips;

// Fgrid: the device table. Row numbers are those of the records' GridRow: 1..R for the data rows, 0 for the
// header. Lives on the UI thread; the tables it shows belong to the program.
class DeviceGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class RowKind : std::uint8_t { Object = 0, Device = 1 };
    struct RowEntry {
        RowKind kind = RowKind::Object;
        std::int16_t index = 0;
    };

    static constexpr std::int32_t ObjectRowBackground = 15329769;
    static constexpr std::int32_t DisabledText = 8421504;

    DeviceGrid(DeviceTable& devices, ObjectTable& objects, SettingsStore& store, QWidget* parent = nullptr);

    void FillTable();
    void FoldUnfold(int row, int col);
    // Both act only when rowRefreshRequested() is set, and always clear it.
    void DS1820_Set(int n);
    void Objects_Set(int n);
    // "load" or "save"; any other text does nothing.
    void FlexGridLayot(const QString& operation);
    // mnuPopMain, built once at the end of the window's load.
    void buildColumnMenu();
    QMenu* columnMenu() const { return m_columnMenu; }
    void columnItemClicked(int item);

    bool rowRefreshRequested() const { return m_rowRefreshRequested; }
    void setRowRefreshRequested(bool on) { m_rowRefreshRequested = on; }

    // Data rows 1..R; entry 0 is unused.
    const std::vector<RowEntry>& RowMap() const { return m_rowMap; }
    int dataRowCount() const { return rowCount(); }
    const ColumnLayout& columnLayout() const { return m_layout; }

    // Cell access by grid row (1..R) as the engine and the alarms address it; row 0 and rows past the end are
    // ignored.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    void setCellBackground(int row, int column, std::int32_t colour);
    QColor cellBackground(int row, int column) const;
    QColor cellForeground(int row, int column) const;
    bool gridRowHidden(int row) const;
    // Column width in twips as the grid shows it (0 when hidden).
    int columnWidthTwips(int column) const;
    // How much wider than the original system font the grid's font writes digits (at least 1).
    double fontWidthScale() const;
    // A column's default width in twips, fitted to the grid's font and cell margins.
    int defaultWidthTwips(int column) const;
    // The whole text of a cell its column cuts off (shown with an ellipsis); empty when the text fits.
    QString cellToolTip(int row, int column) const;

    // A double click at (row, column) of the grid, with the header as row 0.
    void doubleClickAt(int row, int column);

    static QColor toQColor(std::int32_t bgr);

signals:
    // DS1820_Set and Objects_Set changed a row; the window refreshes the chart, the tray and the alarms.
    void deviceRowRefreshed(int device);
    void objectRowRefreshed(int object);
    // A double click asks for the object manager opened at a node ("Objects_3", "DS18X20_12").
    void objectManagerRequested(const QString& startNodeKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The cells changed since the view was last told, told in one notice when the event loop turns: a pass sets
    // a value cell for every thermometer, and a notice each repainted and re-measured the view as often. A text
    // or colour the cell already has is no change.
    void noteChanged(int row, int column);
    void tellChanged();
    int m_changedTop = -1;
    int m_changedBottom = -1;
    int m_changedLeft = -1;
    int m_changedRight = -1;
    bool m_changedBackground = false;

    QTableWidgetItem* cell(int row, int column) const;
    void writeObjectRow(int row, int o);
    void writeDeviceRow(int row, int d);
    void writeLimitsAndSounds(int row, float tMin, float tMax, float hMin, float hMax, bool sound,
                              const QString& wavTMin, const QString& wavTMax);
    void setRowForeground(int row, int firstColumn, const QColor& colour);
    void setFoldPicture(int row, const QString& marker, int deviceCount);
    void applyColumnWidth(int column, int twips);
    int cellPaddingPixels() const;
    Twips twips() const;

    DeviceTable& m_devices;
    ObjectTable& m_objects;
    SettingsStore& m_store;
    ColumnLayout m_layout;
    std::vector<RowEntry> m_rowMap;
    std::array<int, ColumnLayout::ColumnCount> m_appliedTwips{};
    QMenu* m_columnMenu = nullptr;
    bool m_rowRefreshRequested = false;
};
