#include "DataLogLayout.h"

#include "DateTimePattern.h"
#include "Options.h"

namespace {

int length(const QString& s) {
    return static_cast<int>(s.size());
}

// Where a cell's text starts in a field beginning at u.
int cellStart(const DataLogCell& cell, int u) {
    switch (cell.placement) {
    case DataLogPlacement::Value:
    case DataLogPlacement::ValueWithSymbol: // the symbol is the text's last character, so it lands on u + 7
        return u + 8 - length(cell.text);
    case DataLogPlacement::Mark:
        return u + 5;
    case DataLogPlacement::Code:
        return u + 4;
    }
    return u;
}

} // namespace

DataLogLayout::DataLogLayout(const Options& options, const QDate& stampDate, const QTime& stampTime)
    : m_options(options)
    , m_date(DateTimePattern::format(stampDate, options.DateForLogFormat))
    , m_time(DateTimePattern::format(stampTime, options.TimeForLogFormat))
    , m_width(columnWidth(options.numberFormat.decimals())) {
    m_first = options.LogWriteDate ? length(m_time) + length(m_date) + m_width - 5 : length(m_time) + m_width - 6;
}

int DataLogLayout::columnWidth(int decimals) {
    return decimals <= 1 ? 9 : 8 + decimals;
}

// Overwrites the line from position (counted from 1), growing it with blanks as needed; characters that would
// fall before the line's start are dropped.
void DataLogLayout::place(QString& line, int position, const QString& text) const {
    QString t = text;
    if (position < 1) {
        t = t.mid(1 - position);
        position = 1;
    }
    const int end = position - 1 + length(t);
    // Grown in place: a copy per field would make a line of a thousand fields cost its length squared.
    if (length(line) < end)
        line.resize(end, QLatin1Char(' '));
    line.replace(position - 1, t.size(), t);
}

QString DataLogLayout::start() const {
    if (m_options.LogFixedWidth) {
        QString line;
        if (m_options.LogWriteDate) {
            place(line, 1, m_date);
            place(line, length(m_date) + 2, m_time);
        } else {
            place(line, 1, m_time);
        }
        return line;
    }
    return m_options.LogWriteDate ? m_date + m_options.LogDataSeparator + m_time : m_time;
}

// Only blanks go; a tab used as the separator stays.
QString DataLogLayout::finish(const QString& line) const {
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && line.at(last - 1) == QLatin1Char(' '))
        --last;
    return line.sliced(first, last - first);
}

QString DataLogLayout::dataLine(const std::vector<DataLogColumn>& columns) const {
    QString line = start();
    line.reserve(m_first + static_cast<qsizetype>(columns.size()) * (m_width + 1) + 8);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const DataLogCell& cell = columns[k].cell;
        if (m_options.LogFixedWidth)
            place(line, cellStart(cell, m_first + static_cast<int>(k) * m_width), cell.text);
        else
            line += m_options.LogDataSeparator + cell.text;
    }
    return finish(line);
}

QString DataLogLayout::eventLine(const QString& word) const {
    QString line = start();
    if (m_options.LogFixedWidth)
        place(line, m_first, word.left(7));
    else
        line += m_options.LogDataSeparator + word;
    return finish(line);
}

QString DataLogLayout::titleLine(const std::vector<DataLogColumn>& columns) const {
    QString line = start();
    line.reserve(m_first + static_cast<qsizetype>(columns.size()) * (m_width + 1) + 8);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (m_options.LogFixedWidth)
            place(line, m_first + static_cast<int>(k) * m_width, columns[k].identifier);
        else
            line += m_options.LogDataSeparator + columns[k].identifier;
    }
    return finish(line);
}
