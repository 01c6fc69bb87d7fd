#pragma once
// File access as an ordinary user for one test: root may write a write-protected file, so when
// the tests run as root this thread's file-system identity becomes "nobody" for the lifetime of
// the object (Linux setfsuid); otherwise the file modes alone already hold.
#include <QFile>
#include <QString>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

class UnprivilegedAccess
{
public:
    UnprivilegedAccess() : m_root(geteuid() == 0)
    {
        if (m_root) {
            setfsgid(kNobody);
            setfsuid(kNobody);
        }
    }
    ~UnprivilegedAccess()
    {
        if (m_root) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    UnprivilegedAccess(const UnprivilegedAccess&) = delete;
    UnprivilegedAccess& operator=(const UnprivilegedAccess&) = delete;

private:
    static constexpr unsigned kNobody = 65534;
    bool m_root;
};

// Sets a file's or folder's permission bits (octal, as chmod takes them).
inline bool setMode(const QString& path, unsigned mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
