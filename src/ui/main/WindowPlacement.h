#pragma once

class SettingsStore;

// The main window's placement in section "Settings", in twips; missing or unreadable keys take the defaults.
struct WindowPlacement {
    int MainLeft = 1000;
    int MainTop = 1000;
    int MainWidth = 10500;
    int MainHeight = 7500;
    int WindState = 2; // 0 normal, 1 minimised, 2 maximised
    int PicDivider = 2000;
    // "RestoreState": the state a minimised window comes back to, 0 normal or 2 maximised; kept beside
    // "WindState" so a window closed while minimised still opens maximised later.
    int restoreState = 0;

    static WindowPlacement load(const SettingsStore& store);
    // WindState and PicDivider always; the edges only when withEdges (the window was in its normal state).
    void store(SettingsStore& store, bool withEdges) const;
};
