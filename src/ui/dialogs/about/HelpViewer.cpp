#include "HelpViewer.h"

#include "Prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int PageRole = Qt::UserRole;

} // namespace

HelpViewer::HelpViewer(Prompts* prompts, QWidget* parent, const QString& folder)
    : QWidget(parent, Qt::Window)
    , m_prompts(prompts)
    , m_pages(folder) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Справка Orvalis"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_navigation = new QTabWidget(this);
    m_navigation->setObjectName(QStringLiteral("tabsHelp"));
    // All three tabs stay in sight: the search must not hide behind scroll arrows.
    m_navigation->setUsesScrollButtons(false);

    m_contents = new QTreeWidget(m_navigation);
    m_contents->setObjectName(QStringLiteral("treeContents"));
    m_contents->setHeaderHidden(true);
    m_contents->setAccessibleName(QStringLiteral("Содержание"));
    QList<QTreeWidgetItem*> parents;
    for (int i = 0; i < m_pages.pages().size(); ++i) {
        const HelpPages::Page& page = m_pages.pages()[i];
        const int level = std::min<int>(page.level, static_cast<int>(parents.size()));
        parents.resize(level);
        auto* item = level == 0 ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.last());
        item->setText(0, page.title);
        item->setData(0, PageRole, i);
        parents.append(item);
    }
    m_contents->expandAll();
    m_navigation->addTab(m_contents, QStringLiteral("Содержание"));

    auto* indexPage = new QWidget(m_navigation);
    m_indexText = new QLineEdit(indexPage);
    m_indexText->setObjectName(QStringLiteral("txtIndex"));
    m_indexText->setPlaceholderText(QStringLiteral("Начало слова"));
    m_indexText->setAccessibleName(QStringLiteral("Слово для поиска в указателе"));
    m_indexList = new QListWidget(indexPage);
    m_indexList->setObjectName(QStringLiteral("lstIndex"));
    m_indexList->setAccessibleName(QStringLiteral("Указатель"));
    auto* indexColumn = new QVBoxLayout(indexPage);
    indexColumn->addWidget(m_indexText);
    indexColumn->addWidget(m_indexList);
    m_navigation->addTab(indexPage, QStringLiteral("Указатель"));

    auto* searchPage = new QWidget(m_navigation);
    m_searchText = new QLineEdit(searchPage);
    m_searchText->setObjectName(QStringLiteral("txtSearch"));
    m_searchText->setPlaceholderText(QStringLiteral("Слова для поиска"));
    m_searchText->setAccessibleName(QStringLiteral("Слова для поиска"));
    auto* searchButton = new QPushButton(QStringLiteral("Найти"), searchPage);
    searchButton->setObjectName(QStringLiteral("cmdSearch"));
    m_searchList = new QListWidget(searchPage);
    m_searchList->setObjectName(QStringLiteral("lstSearch"));
    m_searchList->setAccessibleName(QStringLiteral("Найденные разделы"));
    auto* searchColumn = new QVBoxLayout(searchPage);
    searchColumn->addWidget(m_searchText);
    searchColumn->addWidget(searchButton);
    searchColumn->addWidget(m_searchList);
    m_navigation->addTab(searchPage, QStringLiteral("Поиск"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->setAccessibleName(QStringLiteral("Текст справки"));
    m_browser->setOpenLinks(false);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_navigation);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 580});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(splitter);
    resize(860, 600);

    fillIndex(QString());
    if (m_pages.isEmpty())
        m_browser->setPlainText(QStringLiteral("Файлы справки не найдены."));

    connect(m_contents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            openPage(item->data(0, PageRole).toInt());
    });
    connect(m_indexText, &QLineEdit::textChanged, this, &HelpViewer::fillIndex);
    connect(m_indexText, &QLineEdit::returnPressed, this, [this] {
        if (m_indexList->count() > 0)
            openPage(m_indexList->item(0)->data(PageRole).toInt());
    });
    connect(m_indexList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openPage(item->data(PageRole).toInt()); });
    connect(m_indexList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openPage(item->data(PageRole).toInt()); });
    connect(m_searchText, &QLineEdit::returnPressed, this, &HelpViewer::runSearch);
    connect(searchButton, &QPushButton::clicked, this, &HelpViewer::runSearch);
    connect(m_searchList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openPage(item->data(PageRole).toInt()); });
    connect(m_searchList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openPage(item->data(PageRole).toInt()); });
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const int page = m_pages.pageOf(url);
        if (url.scheme() == QLatin1String("qrc") || url.isRelative()) {
            if (page >= 0)
                openPage(page);
            return;
        }
        if (m_prompts)
            m_prompts->openUrl(url);
    });
}

int HelpViewer::currentPage() const {
    return m_pages.pageOf(m_browser->source());
}

void HelpViewer::openPage(int page) {
    const QUrl url = m_pages.url(page);
    if (!url.isEmpty() && m_browser->source() != url)
        m_browser->setSource(url);
}

void HelpViewer::fillIndex(const QString& prefix) {
    m_indexList->clear();
    const QString p = prefix.trimmed();
    for (const HelpPages::IndexEntry& e : m_pages.index()) {
        if (!p.isEmpty() && !e.keyword.startsWith(p, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(e.keyword, m_indexList);
        item->setData(PageRole, e.page);
    }
}

void HelpViewer::runSearch() {
    m_searchList->clear();
    const QList<int> found = m_pages.search(m_searchText->text());
    for (int page : found) {
        auto* item = new QListWidgetItem(m_pages.pages()[page].title, m_searchList);
        item->setData(PageRole, page);
    }
    if (found.isEmpty() && !m_searchText->text().trimmed().isEmpty())
        (new QListWidgetItem(QStringLiteral("Ничего не найдено"), m_searchList))->setData(PageRole, -1);
}

void HelpViewer::bringUp() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void HelpViewer::showContents() {
    m_navigation->setCurrentIndex(ContentsTab);
    if (QTreeWidgetItem* first = m_contents->topLevelItem(0)) {
        m_contents->setCurrentItem(first);
        openPage(0);
    }
    bringUp();
    m_contents->setFocus();
}

void HelpViewer::showSearch() {
    // The help's search list is its keyword index, ready for the first letters of a word.
    m_navigation->setCurrentIndex(IndexTab);
    if (currentPage() < 0)
        openPage(0);
    bringUp();
    m_indexText->setFocus();
    m_indexText->selectAll();
}
