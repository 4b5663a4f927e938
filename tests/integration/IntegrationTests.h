#pragma once

// The test classes of this executable; each returns QTest::qExec's result.
int runMqttTests(int argc, char** argv);
int runOwServerTests(int argc, char** argv);
int runIntegrationSettingsTests(int argc, char** argv);
