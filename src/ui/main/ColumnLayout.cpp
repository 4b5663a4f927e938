#include "ColumnLayout.h"

#include "SettingsStore.h"

const QString ColumnLayout::Section = QStringLiteral("ColumnsWidth");

namespace {

constexpr std::array<int, ColumnLayout::ColumnCount> DefaultWidths = {240, 3120, 1005, 870, 2010, 675,  675,  675,
                                                                      675, 675,  675,  675, 4020, 4020, 4020, 4020};

QString widthKey(int column) {
    return QStringLiteral("ColWidth%1").arg(column);
}

QString visibleKey(int column) {
    return QStringLiteral("ColVisible%1").arg(column);
}

} // namespace

int ColumnLayout::defaultWidth(int column) {
    return DefaultWidths.at(column);
}

ColumnLayout::ColumnLayout()
    : m_width(DefaultWidths) {
    m_visible.fill(true);
}

ColumnLayout::Widths ColumnLayout::defaultWidths() {
    return DefaultWidths;
}

void ColumnLayout::load(const SettingsStore& store, const Widths& defaults) {
    for (int c = 0; c < ColumnCount; ++c) {
        m_width[c] = defaults[c];
        if (const auto text = store.value(Section, widthKey(c))) {
            bool ok = false;
            const int w = text->trimmed().toInt(&ok);
            if (ok && w >= 0)
                m_width[c] = w;
        }
        m_visible[c] = true;
        if (const auto text = store.value(Section, visibleKey(c))) {
            const QString t = text->trimmed();
            bool isNumber = false;
            const int n = t.toInt(&isNumber);
            if (isNumber)
                m_visible[c] = n != 0;
            else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                m_visible[c] = false;
        }
    }
}

void ColumnLayout::save(SettingsStore& store) const {
    for (int c = 0; c < ColumnCount; ++c) {
        store.setValue(Section, widthKey(c), QString::number(m_width[c]));
        store.setValue(Section, visibleKey(c), m_visible[c] ? QStringLiteral("True") : QStringLiteral("False"));
    }
}
