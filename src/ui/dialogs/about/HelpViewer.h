#pragma once

#include "HelpPages.h"

#include <QWidget>

class Prompts;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

// The help window: contents, index and search on the left, the page on the right. Links between pages stay in
// the window; other links go to the desktop's handler. One window serves both help commands.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // prompts hands outside links to the desktop; without it they are not followed.
    explicit HelpViewer(Prompts* prompts, QWidget* parent = nullptr, const QString& folder = QStringLiteral(":/help"));

    // Brings the window up at its contents, on the first page.
    void showContents();
    // Brings the window up at its keyword index, with the start of a word ready for typing.
    void showSearch();

    const HelpPages& pages() const { return m_pages; }
    QTabWidget* navigation() const { return m_navigation; }
    QTextBrowser* browser() const { return m_browser; }
    // The page shown, or -1.
    int currentPage() const;

    enum Tab { ContentsTab, IndexTab, SearchTab };

private:
    void openPage(int page);
    void fillIndex(const QString& prefix);
    void runSearch();
    void bringUp();

    Prompts* m_prompts = nullptr;
    HelpPages m_pages;
    QTabWidget* m_navigation = nullptr;
    QTreeWidget* m_contents = nullptr;
    QLineEdit* m_indexText = nullptr;
    QListWidget* m_indexList = nullptr;
    QLineEdit* m_searchText = nullptr;
    QListWidget* m_searchList = nullptr;
    QTextBrowser* m_browser = nullptr;
};
