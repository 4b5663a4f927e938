#pragma once

#include "DialogContext.h"

#include <QDialog>

class GeneralTab;
class IntegrationTab;
class InterfaceTab;
class LogTab;
class QTabWidget;
class SoundTab;
class StartupEntry;

// "Настройка": the program options in five tabs. OK checks the three numbers, applies and stores every option in
// its order, reopens the adapter session when the adapter or its port changed and writes or removes the start-up
// entry; Cancel and Esc store nothing (tray colours picked meanwhile stay in effect for this run). Numbers are
// shown and read in the dialog's locale. The context must hold the options, the store, both tables and the
// prompts; the rest may be missing. UI thread only.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(const DialogContext& context, StartupEntry& startup, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    GeneralTab* generalTab() const { return m_general; }
    InterfaceTab* interfaceTab() const { return m_interface; }
    LogTab* logTab() const { return m_log; }
    SoundTab* soundTab() const { return m_sound; }
    IntegrationTab* integrationTab() const { return m_integration; }

    static QString convertTimeMessage();
    static QString intervalMessage();
    static QString maxSizeMessage();
    static QString trayChoiceMessage();

    // Fills the controls again from the options, in the dialog's current locale.
    void fill();

private:
    void ok();
    bool validate(int& convertTimeMs, double& interval, double& maxSizeKb);
    bool refuse(QWidget* tab, QWidget* field, const QString& text);
    void restartSessionIfChanged();
    // Writes the keys, in the order given, through the options table.
    void storeKeys(std::initializer_list<const char*> keys);
    void chooseLogFolder();
    void chooseSoundFile();
    void playSound();
    void setTrayColour(bool digits, std::int32_t colour);

    DialogContext m_c;
    StartupEntry& m_startup;
    QTabWidget* m_tabs = nullptr;
    GeneralTab* m_general = nullptr;
    InterfaceTab* m_interface = nullptr;
    LogTab* m_log = nullptr;
    SoundTab* m_sound = nullptr;
    IntegrationTab* m_integration = nullptr;
};
