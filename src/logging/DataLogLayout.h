#pragma once

#include "DataLogColumns.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <vector>

// The lines of the data log, in the fixed-width or the separated layout of the options. Lines come without
// their CR LF and with the blanks at both ends removed.
class DataLogLayout {
public:
    // The stamp's date and time texts are made with "DateForLogFormat" and "TimeForLogFormat".
    DataLogLayout(const Options& options, const QDate& stampDate, const QTime& stampTime);

    // Field width W of temperatures with this many decimals: 9 up to one decimal, then one more per decimal.
    static int columnWidth(int decimals);

    QString dataLine(const std::vector<DataLogColumn>& columns) const;
    // The word sits at the first field's start; in fixed width it is cut to seven characters.
    QString eventLine(const QString& word) const;
    QString titleLine(const std::vector<DataLogColumn>& columns) const;

    // Position (from 1) of the first field in fixed width.
    int firstField() const { return m_first; }

private:
    QString start() const;
    void place(QString& line, int position, const QString& text) const;
    QString finish(const QString& line) const;

    const Options& m_options;
    QString m_date;
    QString m_time;
    int m_width;
    int m_first;
};
