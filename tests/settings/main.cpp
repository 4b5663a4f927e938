#include "tst_settings.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    int status = 0;
    {
        SettingsDialogTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        SessionRestartTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        AutostartTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        AboutTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        HelpTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
