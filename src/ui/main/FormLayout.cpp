#include "FormLayout.h"

#include <algorithm>

namespace FormLayout {

namespace {

std::optional<QRect> rect(int left, int top, int width, int height) {
    if (width < 0 || height < 0)
        return std::nullopt;
    return QRect(left, top, width, height);
}

} // namespace

Result compute(const Input& in) {
    Result r;
    const int w = in.clientWidth;
    const int h = in.clientHeight;
    const int d = in.dividerTop;
    r.splitter = rect(0, d, w, SplitterHeight);
    r.statusBar = rect(0, h - in.statusBarOwnHeight, w, in.statusBarOwnHeight);
    r.tableVisible = in.showTable;
    r.splitterVisible = in.showTable;
    r.eventListVisible = in.showLog;

    if (in.showTable) {
        r.table = rect(0, in.toolBarHeight, w, d - in.toolBarHeight);
        if (in.showLog) {
            // The splitter's own drawing scale is one unit high: the chart starts one twip below its top.
            const int chartTop = d + 1;
            r.chart = rect(0, chartTop, w, h - chartTop - in.statusBarHeight - in.eventListHeight);
            r.eventList = rect(0, h - in.statusBarHeight - in.eventListHeight, w + 20, in.eventListHeight);
        } else {
            const int chartTop = d + SplitterHeight;
            r.chart = rect(0, chartTop, w, h - chartTop - in.statusBarHeight);
        }
    } else if (in.showLog) {
        r.chart = rect(0, in.toolBarHeight, w, h - in.statusBarHeight - in.eventListHeight - in.toolBarHeight);
        r.eventList = rect(0, h - in.statusBarHeight - in.eventListHeight, w, in.eventListHeight);
    } else {
        r.chart = rect(0, in.toolBarHeight, w, h - in.statusBarHeight - in.toolBarHeight);
    }
    return r;
}

int dragTop(int pointerY, int clientHeight) {
    const int top = pointerY - SplitterHeight / 2;
    if (top < SplitterMinTop)
        return SplitterMinTop;
    if (top > clientHeight - SplitterBottomGap)
        return clientHeight - SplitterBottomGap;
    return top;
}

int clampTop(int top, int clientHeight) {
    return std::max(SplitterMinTop, std::min(top, clientHeight - SplitterBottomGap));
}

} // namespace FormLayout
