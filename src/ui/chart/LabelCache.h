#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

// What the chart keeps of each label between passes: its laid-out text and its width in pixels, per font. Laying a
// label out anew on every pass costs more than drawing it. Time labels move on with every point, so the cache
// drops the labels used longest ago once it holds its capacity. UI thread only.
class LabelCache {
public:
    struct Label {
        QStaticText text;
        double width = 0; // horizontal advance in the font's pixels
        quint64 usedInPass = 0;
    };

    explicit LabelCache(qsizetype capacity = 4096);

    // Starts a drawing pass; labels used in it count as the newest.
    void beginPass() { ++m_pass; }
    // The font of the labels asked for next.
    void setFont(const QFont& font);
    // The label of text in the current font, laid out on first use. The reference holds until the next call.
    const Label& label(const QString& text);

    qsizetype size() const { return m_size; }
    qsizetype capacity() const { return m_capacity; }

private:
    struct FontLabels {
        QFont font;
        QHash<QString, Label> byText;
    };

    void dropOldest();

    QHash<QString, FontLabels> m_fonts; // by the font's key
    QString m_fontKey;
    FontLabels* m_current = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity;
    quint64 m_pass = 0;
};
