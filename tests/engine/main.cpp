#include "TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

std::vector<TestRegistry::Factory>& TestRegistry::factories() {
    static std::vector<Factory> list;
    return list;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int status = 0;
    for (const auto& make : TestRegistry::factories()) {
        std::unique_ptr<QObject> test = make();
        status |= QTest::qExec(test.get(), argc, argv);
    }
    return status;
}
