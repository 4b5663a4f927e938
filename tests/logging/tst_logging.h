#pragma once

#include <QObject>

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    // Patterns, the event list and the write-error log (tst_logging.cpp).
    void datePatterns_data();
    void datePatterns();
    void eventLineFormat_data();
    void eventLineFormat();
    void eventListKeepsFiftyLines();
    void reportTextAndErrorLogLine_data();
    void reportTextAndErrorLogLine();
    void unwritableProgramFolder();

    // The data log's text and file (tst_datalog.cpp).
    void exampleBlocks_data();
    void exampleBlocks();
    void eventWordPosition_data();
    void eventWordPosition();
    void whatACallWrites_data();
    void whatACallWrites();
    void valueTexts_data();
    void valueTexts();
    void keptValueTextsBounded();
    void keptValueTextsFollowSettings_data();
    void keptValueTextsFollowSettings();
    void identifiers_data();
    void identifiers();
    void columnOrder();
    void wideLines_data();
    void wideLines();
    void dailyFileName_data();
    void dailyFileName();
    void saveLogOffWritesNothing();
    void missingLogFolderIsCreatedAndReported();
    void passLineCondition_data();
    void passLineCondition();

    // Opening, retrying and trimming (tst_logwriter.cpp).
    void trimming_data();
    void trimming();
    void busyFileRetries_data();
    void busyFileRetries();
    void busyFileKeepsOrderAndNewestValue();
    void finishPendingWrites_data();
    void finishPendingWrites();
    void unreachableFolderGivesUpAtOnce_data();
    void unreachableFolderGivesUpAtOnce();

    // Files that fail under the data log (tst_filefaults.cpp).
    void failingDataLogKeepsWhatWasWritten_data();
    void failingDataLogKeepsWhatWasWritten();

    // Last-value files (tst_lastvalue.cpp).
    void lastValueContent_data();
    void lastValueContent();
    void lastValueLeavesNoRemains();
    void localUnixTime_data();
    void localUnixTime();
    void localUnixTimeMatchesCalendar();
};
