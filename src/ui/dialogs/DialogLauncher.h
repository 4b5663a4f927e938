#pragma once

#include <QString>

class QWidget;

// Opens the program's modal dialogs and the help. Each call returns when the dialog is closed, and the dialog
// is built anew the next time. Tests replace it with a recorder so no real dialog opens.
class DialogLauncher {
public:
    virtual ~DialogLauncher() = default;

    virtual void showSplash() = 0;
    virtual void showSettings(QWidget* owner) = 0;
    // startNodeKey ("Objects_3", "DS18X20_12", or empty) names the node shown first.
    virtual void showObjectManager(QWidget* owner, const QString& startNodeKey) = 0;
    virtual void showGraphSettings(QWidget* owner) = 0;
    virtual void showAbout(QWidget* owner) = 0;
    virtual void showHelpContents(QWidget* owner) = 0;
    virtual void showHelpSearch(QWidget* owner) = 0;
};

// The dialogs that exist so far: each one a short notice until its own window is built.
class StubDialogLauncher : public DialogLauncher {
public:
    enum class Notice { Settings, ObjectManager, GraphSettings, HelpContents, HelpSearch };
    // The notice's sentence, its adjective agreeing with the noun.
    static QString noticeText(Notice notice);

    void showSplash() override;
    void showSettings(QWidget* owner) override;
    void showObjectManager(QWidget* owner, const QString& startNodeKey) override;
    void showGraphSettings(QWidget* owner) override;
    void showAbout(QWidget* owner) override;
    void showHelpContents(QWidget* owner) override;
    void showHelpSearch(QWidget* owner) override;
};
