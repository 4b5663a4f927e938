#include "AboutBox.h"
#include "HelpViewer.h"
#include "ProgramDialogs.h"
#include "ScriptedPrompts.h"
#include "SplashScreen.h"
#include "system/RegistryStartupEntry.h"
#include "system/XdgAutostartEntry.h"
#include "tst_settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void AutostartTest::execValueQuoting_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain") << "/opt/Orvalis/orvalis"
                           << R"("/opt/Orvalis/orvalis")";
    QTest::newRow("space") << "/home/u/My Apps/orvalis"
                           << R"("/home/u/My Apps/orvalis")";
    // Inside quotes '"', '`' and '$' take a backslash, which the string escapes then double.
    QTest::newRow("shell characters") << R"(/tmp/$HOME/a"b`c)"
                                      << R"("/tmp/\\$HOME/a\\"b\\`c")";
    QTest::newRow("field code") << "/tmp/100%u/orvalis"
                                << R"("/tmp/100%%u/orvalis")";
    QTest::newRow("backslash") << R"(/tmp/back\slash)"
                               << R"("/tmp/back\\\\slash")";
}

void AutostartTest::execValueQuoting() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(XdgAutostartEntry::execValue(program), exec);
    QCOMPARE(XdgAutostartEntry::programOf(exec), program);
}

void AutostartTest::entryWrittenReadAndRemoved() {
    QTemporaryDir config;
    const QString folder = config.filePath(QStringLiteral("autostart"));
    XdgAutostartEntry entry(folder, QStringLiteral("/opt/My Apps/orvalis"));
    QVERIFY(!entry.exists());

    entry.write();
    QCOMPARE(entry.filePath(), folder + QStringLiteral("/orvalis.desktop"));
    const QString text = readAll(entry.filePath());
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
    QVERIFY(text.contains(QStringLiteral("\nExec=\"/opt/My Apps/orvalis\"\n")));
    QVERIFY(entry.exists());

    // An entry without a program counts as none.
    QFile other(entry.filePath());
    QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.write("[Desktop Entry]\nType=Application\nExec=\n");
    other.close();
    QVERIFY(!entry.exists());

    entry.write();
    QVERIFY(QFile(folder + QStringLiteral("/other.desktop")).open(QIODevice::WriteOnly));
    entry.remove();
    QVERIFY(!entry.exists());
    QVERIFY(!QFile::exists(entry.filePath()));
    QVERIFY(QFile::exists(folder + QStringLiteral("/other.desktop")));
}

void AutostartTest::entrySwitchedOffByDesktop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exists");

    const QString head = QStringLiteral("[Desktop Entry]\nType=Application\nExec=\"/opt/orvalis\"\n");
    QTest::newRow("plain") << head << true;
    QTest::newRow("hidden") << head + "Hidden=true\n" << false;
    QTest::newRow("not hidden") << head + "Hidden=false\n" << true;
    QTest::newRow("gnome switch off") << head + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("gnome switch on") << head + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::newRow("spaces around the sign") << "[Desktop Entry]\nExec = /opt/orvalis\n" << true;
    QTest::newRow("program only in an action") << "[Desktop Entry]\nType=Application\n"
                                                  "[Desktop Action Quit]\nExec=/opt/orvalis\n"
                                               << false;
}

void AutostartTest::entrySwitchedOffByDesktop() {
    QFETCH(QString, text);
    QFETCH(bool, exists);
    QTemporaryDir folder;
    XdgAutostartEntry entry(folder.path(), QStringLiteral("/opt/orvalis"));
    QFile file(entry.filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    QCOMPARE(entry.exists(), exists);

    // Ticking the box writes an entry the desktop starts.
    entry.write();
    QVERIFY(entry.exists());
}

void AutostartTest::registryValueQuoted_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("value");

    QTest::newRow("folder with spaces") << R"(C:\Program Files\Orvalis\Orvalis.exe)"
                                        << R"("C:\Program Files\Orvalis\Orvalis.exe")";
    QTest::newRow("plain") << R"(D:\Orvalis\Orvalis.exe)"
                           << R"("D:\Orvalis\Orvalis.exe")";
    // An empty text would read back as no entry.
    QTest::newRow("no path") << ""
                             << " ";
}

void AutostartTest::registryValueQuoted() {
    QFETCH(QString, program);
    QFETCH(QString, value);
    QCOMPARE(RegistryStartupEntry::runValue(program), value);
}

void AboutTest::splashClosesEarly() {
    SplashScreen splash;
    splash.showCentred();
    QVERIFY(splash.isVisible());
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* version = splash.findChild<QLabel*>(QStringLiteral("lblVersion"));
    QVERIFY(version && !version->isVisible());
    QCOMPARE(version->text(), QStringLiteral("Version 2.15.6"));
    QVERIFY(splash.closeTimer().isActive());
    QCOMPARE(splash.closeTimer().interval(), 2000);
    QTest::keyClick(&splash, Qt::Key_Space);
    QVERIFY(!splash.isVisible());

    // A click on one of its texts closes it as well.
    SplashScreen clicked;
    clicked.showCentred();
    QTest::mouseClick(clicked.findChild<QLabel*>(QStringLiteral("lblCredits")), Qt::LeftButton);
    QVERIFY(!clicked.isVisible());
}

void AboutTest::driverLines_data() {
    QTest::addColumn<QString>("driver"); // "<none>": no answer
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");

    const QString error = AboutBox::errorText();
    QTest::newRow("both answer") << "Layer 1.0"
                                 << "DS9490 USB 3.2"
                                 << "Layer 1.0"
                                 << "DS9490 USB 3.2";
    QTest::newRow("no driver") << "<none>"
                               << "<none>" << error << error;
    QTest::newRow("no adapter driver") << "Layer 1.0"
                                       << "<none>"
                                       << "Layer 1.0" << error;
    QTest::newRow("cut at NUL") << QStringLiteral("Layer 2") + QChar(0) + QStringLiteral("junk") << "x"
                                << "Layer 2"
                                << "x";
    QTest::newRow("cut at 150") << QString(200, QLatin1Char('v')) << "x" << QString(150, QLatin1Char('v')) << "x";
}

void AboutTest::driverLines() {
    QFETCH(QString, driver);
    QFETCH(QString, adapter);
    QFETCH(QString, line1);
    QFETCH(QString, line2);

    int askedType = 0;
    DriverVersions versions;
    versions.driver = [&]() -> std::optional<QString> {
        return driver == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(driver);
    };
    versions.adapter = [&](int portType) -> std::optional<QString> {
        askedType = portType;
        return adapter == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(adapter);
    };
    ScriptedPrompts prompts;
    AboutBox box(versions, 6, prompts);
    QCOMPARE(box.driverLine()->text(), line1);
    QCOMPARE(box.adapterLine()->text(), line2);
    QCOMPARE(askedType, 6);
}

void AboutTest::links() {
    ScriptedPrompts prompts;
    AboutBox box(DriverVersions::fromOneWireLayer(), 5, prompts);
    box.show();
    QCOMPARE(box.windowTitle(), QStringLiteral("О программе Orvalis "));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Orvalis "));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 2.15.6.Beta"));
    // Our own 1-Wire layer answers for the serial adapter.
    QVERIFY(box.adapterLine()->text().startsWith(QStringLiteral("DS9097U")));
    QVERIFY(box.driverLine()->text() != AboutBox::errorText());

    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("cmdMail")), Qt::LeftButton);
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("cmdWeb")), Qt::LeftButton);
    QCOMPARE(prompts.urls.size(), 2);
    QCOMPARE(prompts.urls[0].scheme(), QStringLiteral("mailto"));
    QCOMPARE(prompts.urls[0].path(), AboutBox::supportAddress());
    QCOMPARE(prompts.urls[0].query(QUrl::FullyDecoded), QStringLiteral("Subject=\"About Orvalis\""));
    QCOMPARE(prompts.urls[1], QUrl(AboutBox::webAddress()));
    QVERIFY(box.isVisible());

    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QVERIFY(box.isHidden());
}

void AboutTest::mailLink_data() {
    QTest::addColumn<QStringList>("parts"); // address, subject, body, cc, bcc
    QTest::addColumn<QString>("link");

    QTest::newRow("address only") << QStringList{"a@b.example", "", "", "", ""} << "mailto:a@b.example";
    QTest::newRow("subject") << QStringList{"a@b.example", "Hi", "", "", ""} << "mailto:a@b.example?Subject=Hi";
    QTest::newRow("all, in order") << QStringList{"a@b.example", "S", "B", "c@d", "e@f"}
                                   << "mailto:a@b.example?Subject=S&Body=B&CC=c@d&BCC=e@f";
    QTest::newRow("gaps skipped") << QStringList{"a@b.example", "", "B", "", "e@f"}
                                  << "mailto:a@b.example?Body=B&BCC=e@f";
}

void AboutTest::mailLink() {
    QFETCH(QStringList, parts);
    QFETCH(QString, link);
    QCOMPARE(AboutBox::mailLink(parts[0], parts[1], parts[2], parts[3], parts[4]), link);
}

void HelpTest::bundledPages() {
    const HelpPages pages;
    QCOMPARE(pages.pages().size(), 11);
    QCOMPARE(pages.pages()[0].file, QStringLiteral("index.html"));
    for (const HelpPages::Page& page : pages.pages()) {
        QVERIFY2(!page.title.isEmpty() && page.title != page.file, qPrintable(page.file));
        QVERIFY2(!page.keywords.isEmpty(), qPrintable(page.file));
        QVERIFY2(page.text.size() > 200, qPrintable(page.file));
    }
    const auto alarms = std::find_if(pages.pages().begin(), pages.pages().end(),
                                     [](const HelpPages::Page& p) { return p.file == QLatin1String("alarms.html"); });
    QVERIFY(alarms != pages.pages().end());
    QCOMPARE(alarms->level, 1);
    QVERIFY(pages.index().size() > 50);
}

void HelpTest::opensAtContentsAndSearch() {
    ScriptedPrompts prompts;
    DialogContext context;
    context.prompts = &prompts;
    ProgramDialogs dialogs(context);
    QWidget owner;

    dialogs.showHelpContents(&owner);
    const QList<HelpViewer*> viewers = owner.findChildren<HelpViewer*>();
    QCOMPARE(viewers.size(), 1);
    HelpViewer* viewer = viewers[0];
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->navigation()->currentIndex(), int(HelpViewer::ContentsTab));
    QCOMPARE(viewer->currentPage(), 0);
    QCOMPARE(viewer->findChild<QTreeWidget*>(QStringLiteral("treeContents"))->currentItem()->text(0),
             viewer->pages().pages()[0].title);
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("DS18B20")));

    dialogs.showHelpSearch(&owner);
    QCOMPARE(owner.findChildren<HelpViewer*>().size(), 1);
    // The search command opens the keyword index.
    QCOMPARE(viewer->navigation()->currentIndex(), int(HelpViewer::IndexTab));
    QCOMPARE(viewer->focusWidget(), viewer->findChild<QLineEdit*>(QStringLiteral("txtIndex")));

    // The contents command brings the contents back.
    dialogs.showHelpContents(&owner);
    QCOMPARE(viewer->navigation()->currentIndex(), int(HelpViewer::ContentsTab));
}

void HelpTest::searchAndIndex() {
    ScriptedPrompts prompts;
    HelpViewer viewer(&prompts);
    viewer.showSearch();
    viewer.navigation()->setCurrentIndex(HelpViewer::SearchTab);
    auto* search = viewer.findChild<QLineEdit*>(QStringLiteral("txtSearch"));
    auto* found = viewer.findChild<QListWidget*>(QStringLiteral("lstSearch"));
    const int adapters = viewer.pages().pageOf(QUrl(QStringLiteral("adapters.html")));

    QTest::keyClicks(search, QStringLiteral("DIALOUT usermod"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(found->count(), 1);
    QCOMPARE(found->item(0)->text(), QStringLiteral("Адаптеры и порты"));
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualItemRect(found->item(0)).center());
    QCOMPARE(viewer.currentPage(), adapters);

    // keyClicks types Latin letters only.
    search->setText(QStringLiteral("несуществующееслово"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(found->count(), 1);
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualItemRect(found->item(0)).center());
    QCOMPARE(viewer.currentPage(), adapters);

    auto* indexText = viewer.findChild<QLineEdit*>(QStringLiteral("txtIndex"));
    auto* index = viewer.findChild<QListWidget*>(QStringLiteral("lstIndex"));
    QTest::keyClicks(indexText, QStringLiteral("DEVICES"));
    QCOMPARE(index->count(), 1);
    QCOMPARE(index->item(0)->text(), QStringLiteral("devices.dat"));
    QTest::keyClick(indexText, Qt::Key_Return);
    QCOMPARE(viewer.currentPage(), viewer.pages().pageOf(QUrl(QStringLiteral("files.html"))));
}

void HelpTest::linksStayInViewer() {
    ScriptedPrompts prompts;
    HelpViewer viewer(&prompts);
    viewer.showContents();
    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("adapters.html")));
    QCOMPARE(viewer.currentPage(), viewer.pages().pageOf(QUrl(QStringLiteral("adapters.html"))));
    QVERIFY(prompts.urls.isEmpty());

    const QUrl outside(QStringLiteral("https://www.kernel.org/"));
    emit viewer.browser()->anchorClicked(outside);
    QCOMPARE(prompts.urls, QList<QUrl>{outside});
    QCOMPARE(viewer.currentPage(), viewer.pages().pageOf(QUrl(QStringLiteral("adapters.html"))));

    // Every link between the pages leads to a page of the help.
    for (int i = 0; i < viewer.pages().pages().size(); ++i) {
        const QString html = readAll(QStringLiteral(":/help/") + viewer.pages().pages()[i].file);
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            QVERIFY2(viewer.pages().pageOf(QUrl(target)) >= 0, qPrintable(target));
        }
    }
}
