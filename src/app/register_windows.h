#pragma once
// Fills the window registry with every window of the program.
void registerAllWindows();
