#pragma once
// One figure as the benchmark prints it: a tab-separated line of name, value, unit, floor,
// ratio and the longest time the window did not answer (ms), "-" where there is none.
#include <cstdio>

inline void printFigure(const char* name, double value, const char* unit, double floor = -1, double longest = -1)
{
    std::printf("%s\t%.2f\t%s\t", name, value, unit);
    if (floor > 0)
        std::printf("%.2f\t%.2f\t", floor, value / floor);
    else
        std::printf("-\t-\t");
    if (longest >= 0)
        std::printf("%.1f\n", longest);
    else
        std::printf("-\n");
    std::fflush(stdout);
}
