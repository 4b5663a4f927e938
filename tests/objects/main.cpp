#include "tst_objects.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int status = 0;
    {
        TreeTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        PagesTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        DialogsTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
