#pragma once

#include <QString>

#include <array>

class SettingsStore;

// Widths (twips) and visibility of the table's 16 columns, kept in section "ColumnsWidth" as "ColWidth" +
// column and "ColVisible" + column.
class ColumnLayout {
public:
    static constexpr int ColumnCount = 16;
    static const QString Section;
    static int defaultWidth(int column);

    ColumnLayout();

    using Widths = std::array<int, 16>;
    static Widths defaultWidths();

    // Missing or unreadable keys take the width of defaults and visible. The table's own defaults are sized for
    // the original system font; the grid passes them fitted to the font in use (widths the user stored are kept
    // as they are).
    void load(const SettingsStore& store, const Widths& defaults = defaultWidths());
    void save(SettingsStore& store) const;

    int width(int column) const { return m_width.at(column); }
    void setWidth(int column, int twips) { m_width.at(column) = twips; }
    bool visible(int column) const { return m_visible.at(column); }
    void setVisible(int column, bool on) { m_visible.at(column) = on; }

private:
    std::array<int, ColumnCount> m_width{};
    std::array<bool, ColumnCount> m_visible{};
};
