#pragma once

#include "DialogContext.h"
#include "DialogLauncher.h"

#include <QPointer>

class HelpViewer;

// The program's own dialogs, built on the context the program hands over once its parts exist.
class ProgramDialogs : public DialogLauncher {
public:
    explicit ProgramDialogs(const DialogContext& context = DialogContext())
        : m_context(context) {}
    void setContext(const DialogContext& context) { m_context = context; }
    DialogContext& context() { return m_context; }

    void showSplash() override;
    void showSettings(QWidget* owner) override;
    void showObjectManager(QWidget* owner, const QString& startNodeKey) override;
    void showGraphSettings(QWidget* owner) override;
    void showAbout(QWidget* owner) override;
    void showHelpContents(QWidget* owner) override;
    void showHelpSearch(QWidget* owner) override;

private:
    HelpViewer* helpViewer(QWidget* owner);

    DialogContext m_context;
    // One help window serves both help commands for the whole run.
    QPointer<HelpViewer> m_help;
    StubDialogLauncher m_notBuiltYet;
};
