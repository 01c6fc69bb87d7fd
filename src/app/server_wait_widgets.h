#pragma once
// What the workstation shows while its server is away (see data/server_wait.h): "正在重新连接
// 数据库…" in the main window's status bar, the windows painted and the clerk's typing kept
// while the session tries the hosts again, and after a minute the box of 重试, 退出 and
// 另选数据库位置.
void installServerWaitWidgets();
