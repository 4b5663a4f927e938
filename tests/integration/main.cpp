#include "IntegrationTests.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    for (auto run : {runMqttTests, runOwServerTests, runIntegrationSettingsTests})
        status |= run(argc, argv);
    return status;
}
