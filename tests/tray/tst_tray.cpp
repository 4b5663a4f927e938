#include "tst_tray.h"

#include "TestClasses.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return runTestClasses<TrayDigitsTest, TrayControllerTest>(argc, argv);
}
