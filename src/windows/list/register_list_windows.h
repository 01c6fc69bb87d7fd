#pragma once
// The nine list windows and the query window.
void registerListWindows();
