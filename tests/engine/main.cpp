#include "TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

#include <cstring>

std::vector<TestRegistry::Factory>& TestRegistry::factories() {
    static std::vector<Factory> list;
    return list;
}

// Runs every registered class; a first argument naming a class (TestCycle) runs that class alone, with the
// remaining arguments passed to QtTest as usual.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const char* only = argc > 1 && std::strncmp(argv[1], "Test", 4) == 0 ? argv[1] : nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (only)
        args.erase(args.begin() + 1);
    int status = 0;
    for (const auto& make : TestRegistry::factories()) {
        std::unique_ptr<QObject> test = make();
        if (only && std::strcmp(test->metaObject()->className(), only) != 0)
            continue;
        status |= QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    return status;
}
