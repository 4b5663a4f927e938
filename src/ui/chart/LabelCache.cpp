#include "LabelCache.h"

#include <QFontMetricsF>

#include <algorithm>
#include <vector>

LabelCache::LabelCache(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 2)) {}

const LabelCache::Label& LabelCache::label(const QFont& font, const QString& text) {
    const QString key = font.key() + QChar(0) + text;
    auto it = m_labels.find(key);
    if (it == m_labels.end()) {
        if (m_labels.size() >= m_capacity)
            dropOldest();
        Label l;
        l.text.setText(text);
        l.text.setTextFormat(Qt::PlainText);
        l.width = QFontMetricsF(font).horizontalAdvance(text);
        it = m_labels.insert(key, std::move(l));
    }
    it->usedInPass = m_pass;
    return *it;
}

// Keeps the newer half, so a pass that draws more labels than fit does not empty the cache on every one.
void LabelCache::dropOldest() {
    std::vector<quint64> passes;
    passes.reserve(std::size_t(m_labels.size()));
    for (const Label& l : std::as_const(m_labels))
        passes.push_back(l.usedInPass);
    const auto middle = passes.begin() + qsizetype(passes.size() / 2);
    std::nth_element(passes.begin(), middle, passes.end());
    const quint64 threshold = *middle;
    m_labels.removeIf([threshold](const auto& entry) { return entry.value().usedInPass < threshold; });
    // All of one pass: drop half of them all the same, so the size stays bounded.
    if (m_labels.size() >= m_capacity) {
        qsizetype excess = m_labels.size() - m_capacity / 2;
        m_labels.removeIf([&excess](const auto&) { return excess-- > 0; });
    }
}
