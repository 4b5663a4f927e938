#include "TestClasses.h"
#include "tst_objects.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return runTestClasses<TreeTest, PagesTest, DialogsTest>(argc, argv);
}
