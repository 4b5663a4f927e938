#pragma once

#include <QObject>

class ChartControlTest : public QObject {
    Q_OBJECT
private slots:
    void scale_data();
    void scale();
    void scaleWithoutValuesStays();
    void axis_data();
    void axis();
    void lines_data();
    void lines();
    void singlePointAtLeftEdge();
    void marksLandAsDrawnOneByOne_data();
    void marksLandAsDrawnOneByOne();
    void seriesOptions();
    void seriesLimit();
    void paletteForUnsetSeries();
    void hiddenChartDrawsNothing();
    void legendNarrowsPlot();
    void dataFollowsEachTable_data();
    void dataFollowsEachTable();
};

class ChartRasterTest : public QObject {
    Q_OBJECT
private slots:
    void segments_data();
    void segments();
    void straightRuns();
    void marks_data();
    void marks();
    void wholeChart_data();
    void wholeChart();
    void translucentColourFallsBack();
    void labelCache();
};

class GraphFeedTest : public QObject {
    Q_OBJECT
private slots:
    void optionsFromStore();
    void rebuildAndShift();
    void timeFormats_data();
    void timeFormats();
    void noSeries();
    void changesOnlyReachesListener();
    void offWithoutShowGraphT();
    void marksBeyondBufferDropped();
    void onePaintPerPoint();
};

class GraphSetupTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithChartState();
    void listMoves();
    void fifteenLines();
    void rangeOnFocusLeave_data();
    void rangeOnFocusLeave();
    void twoBadFieldsAskOnce();
    void applyRefusesBadField_data();
    void applyRefusesBadField();
    void checkBoxesOnlyKeepData();
    void pointCountRebuilds();
    void optionsWritten();
    void colourButtonsActAtOnce();
    void colourChooserOpensFresh();
    void seriesColourOfFirstNamesake();
    void autoScaleLocksMarks();
    void escapeAppliesNothing();
    void keyboardOrderFollowsLayout_data();
    void keyboardOrderFollowsLayout();
    void everyControlNamed();
};

class WindowFeedTest : public QObject {
    Q_OBJECT
private slots:
    void loadFeedsChart();
    void offWithoutShowGraphT();
};
