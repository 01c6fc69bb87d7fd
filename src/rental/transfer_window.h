#pragma once
// frm调车Edit, sending a car to another branch of the chain: a car standing at this branch, the
// branch it goes to and when it is expected there. "调出(&T)" starts the transfer (在途); its
// arrival and its cancel are buttons of the transfer list (调车记录管理).
#include "windows/editors/record_window.h"

class QPushButton;

class TransferWindow final : public RecordWindow
{
    Q_OBJECT

public:
    explicit TransferWindow(QWidget* parent = nullptr);

    void sendOut(); // cmdTransferOut "调出(&T)"

private:
    void activate() override;
    void startNew();

    QPushButton* m_send = nullptr;
};

// The transfer list's buttons: 调车到达 and 取消调车 on the transfer of the current row.
void registerTransferWindows();
