#include "AlarmTests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    for (auto run : {runThresholdAlarmsTests, runReadErrorAlarmTests, runLptOutputsTests, runServicesTests})
        status |= run(argc, argv);
    return status;
}
