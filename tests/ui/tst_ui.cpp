#include "tst_ui.h"

#include "TestClasses.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return runTestClasses<StartTest, MainWindowTest, DeviceTableTest, LayoutTest, ProgramTest>(argc, argv);
}
