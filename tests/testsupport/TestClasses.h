#pragma once

#include <QTest>

template <typename Test>
int runTestClass(int argc, char* argv[]) {
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// Runs each QtTest class in turn with the same arguments; the status is non-zero when any of them failed.
template <typename... Tests>
int runTestClasses(int argc, char* argv[]) {
    int status = 0;
    ((status |= runTestClass<Tests>(argc, argv)), ...);
    return status;
}
