#include "LabelCache.h"

#include <QFontMetricsF>

#include <algorithm>
#include <vector>

LabelCache::LabelCache(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 2)) {
    setFont(QFont());
}

void LabelCache::setFont(const QFont& font) {
    m_fontKey = font.key();
    auto it = m_fonts.find(m_fontKey);
    if (it == m_fonts.end())
        it = m_fonts.insert(m_fontKey, FontLabels{font, {}});
    m_current = &*it;
}

const LabelCache::Label& LabelCache::label(const QString& text) {
    auto it = m_current->byText.find(text);
    if (it == m_current->byText.end()) {
        if (m_size >= m_capacity)
            dropOldest();
        Label l;
        l.text.setText(text);
        l.text.setTextFormat(Qt::PlainText);
        l.width = QFontMetricsF(m_current->font).horizontalAdvance(text);
        it = m_current->byText.insert(text, std::move(l));
        ++m_size;
    }
    it->usedInPass = m_pass;
    return *it;
}

// Keeps the newer half, so a pass that draws more labels than fit does not empty the cache on every one.
void LabelCache::dropOldest() {
    std::vector<quint64> passes;
    passes.reserve(std::size_t(m_size));
    for (const FontLabels& f : std::as_const(m_fonts))
        for (const Label& l : f.byText)
            passes.push_back(l.usedInPass);
    const auto middle = passes.begin() + qsizetype(passes.size() / 2);
    std::nth_element(passes.begin(), middle, passes.end());
    const quint64 threshold = *middle;
    // Those older than the middle go, and as many of its own age as make up half.
    const qsizetype older = std::count_if(passes.begin(), passes.end(), [&](quint64 p) { return p < threshold; });
    qsizetype sameAge = m_size / 2 - older;
    m_size = 0;
    for (FontLabels& f : m_fonts) {
        f.byText.removeIf([&](const auto& entry) {
            if (entry.value().usedInPass < threshold)
                return true;
            return entry.value().usedInPass == threshold && sameAge-- > 0;
        });
        m_size += f.byText.size();
    }
    // Fonts no longer drawn leave with their labels.
    m_fonts.removeIf([this](const auto& entry) { return entry.value().byText.isEmpty() && entry.key() != m_fontKey; });
    m_current = &m_fonts[m_fontKey];
}
