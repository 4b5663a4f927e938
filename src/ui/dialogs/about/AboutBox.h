#pragma once

#include "DriverVersions.h"

#include <QDialog>

class Prompts;
class QLabel;
class QPushButton;

// "О программе": title, version, description, the versions of the 1-Wire layer and the support links, which go to
// the desktop's handler through the prompts. Modal; OK and Esc close it.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const DriverVersions& versions, int portType, Prompts& prompts, QWidget* parent = nullptr);

    static QString supportAddress();
    static QString webAddress();
    static QString errorText();
    // "mailto:" + address, then "?" and those of Subject=, Body=, CC=, BCC= that are given, joined by "&".
    static QString mailLink(const QString& address, const QString& subject = QString(), const QString& body = QString(),
                            const QString& cc = QString(), const QString& bcc = QString());

    QLabel* driverLine() const { return m_driverLine; }
    QLabel* adapterLine() const { return m_adapterLine; }

private:
    QPushButton* link(const QString& name, const QString& text);

    Prompts& m_prompts;
    QLabel* m_driverLine = nullptr;
    QLabel* m_adapterLine = nullptr;
};
