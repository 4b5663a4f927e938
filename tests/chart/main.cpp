#include "TestClasses.h"
#include "tst_chart.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return runTestClasses<ChartControlTest, ChartRasterTest, GraphFeedTest, GraphSetupTest, WindowFeedTest>(argc, argv);
}
