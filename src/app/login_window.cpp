#include "app/login_window.h"

#include "common/prompts.h"
#include "data/password.h"
#include "data/server_roles.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/sign_in.h"
#include "data/sqlite_file_check.h"
#include "data/workstation_branch.h"
#include "windows/support/access_keys.h"
#include "windows/support/window_utils.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int kMaxTries = 10;

QString presetText(const char* key, const char* fallback)
{
    // Read without a default, so that a run that only cancels writes nothing. A key present
    // with an empty value starts the box empty.
    return readIniEntry(QLatin1String(key)).value_or(QString::fromUtf8(fallback));
}
} // namespace

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent)
{
    guardAltLetters();
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登陆"));
    setFixedSize(twips(3585), twips(1185));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* userLabel = new QLabel(QStringLiteral("用户名:"), this);
    userLabel->setObjectName(QStringLiteral("lblUser_0"));
    userLabel->setGeometry(twips(240), twips(180) - 2, twips(900), twips(240));
    auto* passwordLabel = new QLabel(QStringLiteral("密码:"), this);
    passwordLabel->setObjectName(QStringLiteral("lblUser_1"));
    passwordLabel->setGeometry(twips(240), twips(540) - 2, twips(700), twips(240));

    m_user = new QLineEdit(presetText("LoginUser", "admin"), this);
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_user->setGeometry(twips(960), twips(120), twips(2295), twips(300));
    m_password = new QLineEdit(presetText("LoginPassword", kBuiltInPassword), this);
    m_password->setObjectName(QStringLiteral("txtPws"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*" for every character
    m_password->setGeometry(twips(960), twips(480), twips(2295), twips(300));
    m_password->installEventFilter(this);

    m_ok = makeCommandButton(this, "cmdOK", QStringLiteral("登录"));
    m_ok->setGeometry(twips(1080), twips(840), twips(735), twips(300));
    m_cancel = makeCommandButton(this, "cmdCancel", QStringLiteral("取消"));
    m_cancel->setGeometry(twips(2160), twips(840), twips(735), twips(300));
    // No default button: Enter signs in only from the password box.
    connect(m_ok, &QPushButton::clicked, this, &LoginWindow::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &LoginWindow::cmdCancel_Click);

    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_user);

    SetTopMost(this, -1);
    setWindowTitle(windowTitle() + QLatin1Char('-') + GetCaptionTag());
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->availableGeometry();
            move(s.left() + qRound((s.width() - frameGeometry().width()) / 2.0),
                 s.top() + qRound((s.height() - frameGeometry().height()) / 4.0));
        }
    }
}

bool LoginWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // With a user name the focus starts in the password box, its text selected.
        if (m_user->text().isEmpty())
            m_user->setFocus(Qt::ActiveWindowFocusReason);
        else
            focusPassword();
    }
    return QDialog::event(event);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_password) {
        if (event->type() == QEvent::FocusIn) {
            m_password->selectAll();
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                cmdOK_Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::focusPassword()
{
    m_password->setFocus(Qt::OtherFocusReason);
    m_password->selectAll();
}

void LoginWindow::cmdOK_Click()
{
    const QString name = m_user->text();
    const QString typed = m_password->text();
    const bool fresh = !hasCurrentDb();
    SignInResult result;
    try {
        clsCurrentDb& db = gCurrentDb();
        if (fresh && !db.isOpen()) {
            // The session has just said why it could not connect; try again on the next press.
            setCurrentDb(nullptr);
            return;
        }
        result = attemptSignIn(db, name, typed);
    } catch (const DbError& e) {
        ShowMsg(e.message(), vbInformation);
        if (hasCurrentDb() && !gCurrentDb().isOpen())
            setCurrentDb(nullptr);
        focusPassword();
        return;
    }
    switch (result.outcome) {
    case SignInResult::Outcome::Accepted:
        // On a chain the workstation works at one branch: known, or chosen now.
        try {
            if (!settleWorkstationBranch(gCurrentDb())) {
                focusPassword();
                return;
            }
        } catch (const DbError& e) {
            ShowMsg(QStringLiteral("读取网点失败: ") + e.message(), vbInformation);
            focusPassword();
            return;
        }
        m_adminId = result.adminId;
        if (gCurrentDb().isReadOnly())
            ShowMsg(readOnlyDatabaseNotice(gCurrentDb().location()), vbInformation);
        for (const QString& warning : connectionWarnings(gCurrentDb()))
            ShowMsg(warning, vbExclamation);
        gUserPassword = typed;
        gUserName = name;
        accept();
        return;
    case SignInResult::Outcome::Waiting:
        // Not a try: the password was not looked at.
        ShowMsg(QStringLiteral("登录失败次数太多,请等%1秒后再试!").arg(result.waitSeconds), vbInformation);
        focusPassword();
        return;
    case SignInResult::Outcome::Refused:
        break;
    }
    ++m_tryCount;
    if (kMaxTries - m_tryCount == 0) {
        ShowMsg(QStringLiteral("连续10没输入正确的用户名或密码,请重新开启程序运行,若在次无法成功登入,请与管理员联系!"),
                vbInformation);
    } else {
        QString message =
            QStringLiteral("您输入的用户或密码不正确,请重新输入!\r\n还有%1机会!").arg(kMaxTries - m_tryCount);
        if (result.waitSeconds > 0)
            message += QStringLiteral("\r\n请等%1秒后再试!").arg(result.waitSeconds);
        ShowMsg(message, vbInformation);
    }
    if (m_tryCount == kMaxTries)
        endProgram(0);
    focusPassword();
}

void LoginWindow::cmdCancel_Click()
{
    reject();
    endProgram(0);
}

void LoginWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginWindow::done(int result)
{
    // The main window is up before this one goes, so the program never has no window.
    if (!gUserName.isEmpty())
        Q_EMIT signedIn();
    QDialog::done(result);
}
