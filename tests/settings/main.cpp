#include "TestClasses.h"
#include "tst_settings.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return runTestClasses<SettingsDialogTest, SessionRestartTest, AutostartTest, AboutTest, HelpTest>(argc, argv);
}
