#pragma once

// The test classes of this executable; each returns QTest::qExec's result.
int runThresholdAlarmsTests(int argc, char** argv);
int runReadErrorAlarmTests(int argc, char** argv);
int runLptOutputsTests(int argc, char** argv);
int runServicesTests(int argc, char** argv);
