#pragma once

#include <QRect>

#include <optional>

// Where the panes of the main window go, in twips of the client area (Form_Resize). Kept apart from the
// widgets so the rules can be checked without a screen.
namespace FormLayout {

constexpr int SplitterHeight = 50;
constexpr int SplitterMinTop = 1000;
constexpr int SplitterBottomGap = 2000;

struct Input {
    int clientWidth = 0;
    int clientHeight = 0;
    int toolBarHeight = 0;   // 0 when the tool bar is hidden
    int statusBarHeight = 0; // 0 when the status bar is hidden
    int statusBarOwnHeight = 0;
    int eventListHeight = 0; // fixed by the list's font
    int dividerTop = 0;      // the splitter's top
    bool showTable = true;
    bool showLog = true;
};

// A pane's new geometry; nullopt when its step would give a negative size and is skipped, so the pane keeps
// where it was.
struct Result {
    bool splitterVisible = false;
    bool tableVisible = false;
    bool eventListVisible = false;
    std::optional<QRect> splitter;
    std::optional<QRect> statusBar;
    std::optional<QRect> table;
    std::optional<QRect> chart;
    std::optional<QRect> eventList;
};

Result compute(const Input& in);

// The splitter's top while it is dragged: the pointer stays in its middle, never above 1000 twips nor closer
// than 2000 twips to the client bottom. In a window too small for both, a pointer above 1000 twips still
// gives 1000 and any other gives the bottom limit.
int dragTop(int pointerY, int clientHeight);

// The splitter's top as a window of clientHeight shows it: within the drag limits, the upper one winning when
// the window is too small for both, so the splitter stays reachable however the window was resized.
int clampTop(int top, int clientHeight);

} // namespace FormLayout
