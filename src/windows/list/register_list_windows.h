#pragma once
// The list windows and the query window.
void registerListWindows();
