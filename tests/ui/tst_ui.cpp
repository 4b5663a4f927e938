#include "tst_ui.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    int status = 0;
    {
        StartTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        MainWindowTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        DeviceTableTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        LayoutTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        ProgramTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
