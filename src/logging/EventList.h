#pragma once

#include "LogStamp.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QStringList>

// The session event list: the last MaxLines events of this run, oldest first, in memory only. The main window
// shows it as a drop-down list whose displayed text is the newest line. Lives on the UI thread.
class EventList : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int MaxLines = 50;

    // stamp is read on every line; it must outlive the list.
    explicit EventList(const LogStamp& stamp, const QLocale& locale = QLocale(), QObject* parent = nullptr);

    // Adds StampDate "dd.mm.yy" + "; " + StampTime in the locale's time format + event; event may be empty.
    void UpdateLog(const QString& event);

    const QStringList& lines() const { return m_lines; }
    // The newest line, empty before the first event.
    QString currentText() const;

    // The locale's long time format without its time-zone part: 10:33:00, or 9:05:03 AM.
    static QString timeText(const QTime& time, const QLocale& locale);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // The newest line, after it was added (the list's displayed text).
    void currentTextChanged(const QString& text);

private:
    const LogStamp& m_stamp;
    QLocale m_locale;
    QStringList m_lines;
};
