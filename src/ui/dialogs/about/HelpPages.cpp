#include "HelpPages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace {

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

HelpPages::HelpPages(const QString& folder)
    : m_folder(folder) {
    static const QRegularExpression titlePattern(QStringLiteral("<title>(.*?)</title>"),
                                                 QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keywordsPattern(
        QStringLiteral("<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);

    const QStringList lines = readText(QDir(folder).filePath(QStringLiteral("contents.txt"))).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString file = line.trimmed();
        if (file.isEmpty() || file.startsWith(QLatin1Char('#')))
            continue;
        const QString html = readText(QDir(folder).filePath(file));
        if (html.isEmpty())
            continue;
        Page page;
        page.file = file;
        page.level = static_cast<int>(line.indexOf(file) / 2);
        const auto title = titlePattern.match(html);
        page.title = title.hasMatch() ? title.captured(1).trimmed() : file;
        const auto keywords = keywordsPattern.match(html);
        if (keywords.hasMatch()) {
            for (const QString& k : keywords.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!k.trimmed().isEmpty())
                    page.keywords << k.trimmed();
            }
        }
        QTextDocument document;
        document.setHtml(html);
        page.text = document.toPlainText();
        m_pages.append(page);
    }
    for (int i = 0; i < m_pages.size(); ++i) {
        for (const QString& k : m_pages[i].keywords)
            m_index.append({k, i});
    }
    std::stable_sort(m_index.begin(), m_index.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return QString::compare(a.keyword, b.keyword, Qt::CaseInsensitive) < 0;
    });
}

QUrl HelpPages::url(int page) const {
    if (page < 0 || page >= m_pages.size())
        return QUrl();
    const QString path = QDir(m_folder).filePath(m_pages[page].file);
    return path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
}

int HelpPages::pageOf(const QUrl& url) const {
    const QString name = url.fileName();
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].file == name)
            return i;
    }
    return -1;
}

QList<int> HelpPages::search(const QString& query) const {
    const QStringList words = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> found;
    if (words.isEmpty())
        return found;
    for (int i = 0; i < m_pages.size(); ++i) {
        const QString haystack = m_pages[i].title + QLatin1Char('\n') + m_pages[i].text;
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const QString& w) { return haystack.contains(w, Qt::CaseInsensitive); });
        if (all)
            found.append(i);
    }
    return found;
}
