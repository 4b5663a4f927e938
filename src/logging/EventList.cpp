#include "EventList.h"

#include "DateTimePattern.h"

namespace {

// Drops the time-zone codes ('t' runs outside quotes) of a QLocale time format and the blanks they leave.
QString withoutTimeZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.simplified();
}

} // namespace

EventList::EventList(const LogStamp& stamp, const QLocale& locale, QObject* parent)
    : QAbstractListModel(parent)
    , m_stamp(stamp)
    , m_locale(locale) {}

QString EventList::timeText(const QTime& time, const QLocale& locale) {
    return locale.toString(time, withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

void EventList::UpdateLog(const QString& event) {
    const QString line = DateTimePattern::format(m_stamp.StampDate, QStringLiteral("dd.mm.yy")) + QStringLiteral("; ") +
                         timeText(m_stamp.StampTime, m_locale) + event;
    while (m_lines.size() >= MaxLines) {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_lines.removeFirst();
        endRemoveRows();
    }
    const int row = static_cast<int>(m_lines.size());
    beginInsertRows(QModelIndex(), row, row);
    m_lines.append(line);
    endInsertRows();
    emit currentTextChanged(line);
}

QString EventList::currentText() const {
    return m_lines.isEmpty() ? QString() : m_lines.last();
}

int EventList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant EventList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_lines.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_lines.at(index.row());
    return {};
}
