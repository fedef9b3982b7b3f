#pragma once
// The bottom axis of the online chart: automatic until the data span a window
// of 1800 ticks, from then on the last 1800 ticks (it never scrolls back).
struct TOnlineAxis {
    bool AutoMin = true;
    double Min = 0;
    static constexpr double cWindow = 1800;
    // After new points: the visible minimum for data from DataMin to DataMax.
    // Points below it are to be dropped once AutoMin is off.
    double Scroll(double DataMin, double DataMax)
    {
        const double lo = AutoMin ? DataMin : Min;
        if (DataMax - cWindow >= lo) {
            AutoMin = false;
            Min = DataMax - cWindow;
        }
        return AutoMin ? DataMin : Min;
    }
};
