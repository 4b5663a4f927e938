#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The program's help: HTML pages in a folder (the bundled ":/help"), listed in contents.txt one file a line,
// indented by two spaces a level. A page's title is its <title>, its index keywords the comma-separated content
// of <meta name="keywords">.
class HelpPages {
public:
    struct Page {
        QString file;
        QString title;
        int level = 0;
        QStringList keywords;
        QString text; // the page as plain text, for the search
    };
    struct IndexEntry {
        QString keyword;
        int page = 0;
    };

    explicit HelpPages(const QString& folder = QStringLiteral(":/help"));

    bool isEmpty() const { return m_pages.isEmpty(); }
    // In the order of the contents.
    const QList<Page>& pages() const { return m_pages; }
    QUrl url(int page) const;
    // The page a link points at, or -1.
    int pageOf(const QUrl& url) const;
    // Every keyword with its page, sorted without regard to case.
    const QList<IndexEntry>& index() const { return m_index; }
    // Pages holding every word of the query (case ignored), in the order of the contents.
    QList<int> search(const QString& query) const;

private:
    QString m_folder;
    QList<Page> m_pages;
    QList<IndexEntry> m_index;
};
