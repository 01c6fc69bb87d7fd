#include "windows/list/print_recordset.h"

#include "common/prompts.h"
#include "data/safe_file.h"
#include "data/session.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <xlsxwriter.h>

namespace {

constexpr int kMaxColumns = 16384;
constexpr size_t kMaxCellChars = 32767;

QString& printFolder()
{
    static QString folder;
    return folder;
}

std::function<bool(const QString&)>& printOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}

// Civil date of a day count from 1970-01-01 (proleptic Gregorian).
void civilFromDays(qint64 z, qint64* y, unsigned* m, unsigned* d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<qint64>(yoe) + era * 400 + (*m <= 2);
}

void putDigits(char* at, unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// "yyyy-mm-dd hh:mm:ss" without a QDateTime per cell; false for years a sheet text cannot
// take in four digits.
bool formatDateKey(qint64 key, char out[20])
{
    qint64 days = key / 86400;
    qint64 seconds = key % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    qint64 y;
    unsigned m, d;
    civilFromDays(days, &y, &m, &d);
    if (y < 0 || y > 9999)
        return false;
    const unsigned s = static_cast<unsigned>(seconds);
    putDigits(out, static_cast<unsigned>(y), 4);
    out[4] = '-';
    putDigits(out + 5, m, 2);
    out[7] = '-';
    putDigits(out + 8, d, 2);
    out[10] = ' ';
    putDigits(out + 11, s / 3600, 2);
    out[13] = ':';
    putDigits(out + 14, (s / 60) % 60, 2);
    out[16] = ':';
    putDigits(out + 17, s % 60, 2);
    out[19] = '\0';
    return true;
}

// The longest start of the text that a cell takes, cut between characters.
void cutToCellLimit(std::string* text)
{
    size_t chars = 0;
    for (size_t i = 0; i < text->size(); ++i) {
        if ((static_cast<unsigned char>((*text)[i]) & 0xC0) != 0x80 && ++chars > kMaxCellChars) {
            text->resize(i);
            return;
        }
    }
}

QString lxwText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

// A file name the operator recognises: the list's caption and the time of printing.
QString reservePrintFile(const QString& title, const QString& suffix, QString* error)
{
    QString folder = printFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    QString base = title.isEmpty() ? QStringLiteral("打印") : title;
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        base.replace(c, QLatin1Char('_'));
    base += QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        QFile file(QDir(folder).filePath(name + suffix));
        // NewOnly: two copies of the program printing in the same second never share a file.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return file.fileName();
        }
        if (!file.exists()) {
            *error =
                QStringLiteral("无法在 %1 中建立文件: %2").arg(QDir::toNativeSeparators(folder), file.errorString());
            return QString();
        }
    }
    *error = QStringLiteral("无法在 %1 中找到可用的文件名").arg(QDir::toNativeSeparators(folder));
    return QString();
}

bool openPrintedFile(const QString& path)
{
    const auto& opener = printOpener();
    return opener ? opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {

class WaitCursor
{
public:
    WaitCursor()
    {
        // The busy arrow: the windows still answer, and a progress dialog's 取消 can be pressed.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            m_active = false;
    }
    ~WaitCursor()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_active = true;
};

// Writes the workbook while the windows keep painting. A short print is written here, with
// the paint and timer events let through now and then. A long one is written by a worker
// thread (the writer's own pace, its closing zip included) while a modal progress dialog shows
// the records written and offers 取消; being modal, it lets nothing change the rows meanwhile.
class ProgressiveWrite
{
public:
    ProgressiveWrite(const RecordSet& rs, std::span<const int> rows, const QString& path)
        : m_rs(rs), m_rows(rows), m_path(path)
    {}

    bool run(QString* error, int* truncated, bool* cancelled)
    {
        const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        // The question box that asked for this print goes from the screen before the writing.
        if (widgets)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (widgets && m_rows.size() > static_cast<size_t>(kProgressRecords))
            return runWithDialog(error, truncated, cancelled);
        QElapsedTimer clock;
        clock.start();
        qint64 lastPump = 0;
        const WriteProgress paint = [&](qint64) {
            if (widgets && clock.elapsed() - lastPump >= 30) {
                lastPump = clock.elapsed();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            return true;
        };
        return writeWorkbook(m_rs, m_rows, m_path, error, truncated, paint, cancelled);
    }

private:
    QString labelFor(qint64 written) const
    {
        return QStringLiteral("正在打印: 已写入 %1 / %2 条记录").arg(written).arg(m_rows.size());
    }

    bool runWithDialog(QString* error, int* truncated, bool* cancelled)
    {
        QProgressDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(GetCaptionTag());
        dialog.setCancelButtonText(QStringLiteral("取消"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setRange(0, 1000);
        dialog.setLabelText(labelFor(0));
        dialog.show();

        // Made before the writer starts: it tells the loop the moment it is done.
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(30);
        std::atomic<qint64> written{0};
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread writer([&] {
            ok = writeWorkbook(
                m_rs, m_rows, m_path, error, truncated,
                [&](qint64 n) {
                    written.store(n, std::memory_order_relaxed);
                    return !stop.load(std::memory_order_relaxed);
                },
                cancelled);
            done.store(true);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });

        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (dialog.wasCanceled())
                stop.store(true);
            const qint64 n = written.load(std::memory_order_relaxed);
            dialog.setLabelText(stop.load() ? QStringLiteral("正在取消...") : labelFor(n));
            dialog.setValue(static_cast<int>(n * 1000 / static_cast<qint64>(m_rows.size())));
            if (done.load())
                loop.quit();
        });
        tick.start();
        loop.exec();
        writer.join();
        dialog.hide();
        // 取消 pressed while the finished file was being closed: it is not kept either.
        if (ok && (dialog.wasCanceled() || stop.load())) {
            QFile::remove(m_path);
            *cancelled = true;
            return false;
        }
        return ok;
    }

    const RecordSet& m_rs;
    std::span<const int> m_rows;
    QString m_path;
};

} // namespace

namespace {

bool writeWorkbookAt(const RecordSet& rs, std::span<const int> rows, const QString& path, QString* error,
                     int* truncatedCells, const WriteProgress& progress, bool* cancelled)
{
    bool stopped = false;
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(fileName.constData(), &options);
    if (!book) {
        *error = QStringLiteral("无法建立电子表格");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_error failure = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // A printed sheet that runs onto a second page repeats its header row there.
    if (sheet)
        failure = worksheet_repeat_rows(sheet, 0, 0);
    int truncated = 0;
    std::string cell;
    const auto writeText = [&](lxw_row_t r, lxw_col_t c, std::string_view text) {
        cell.assign(text.data(), text.size());
        lxw_error e = worksheet_write_string(sheet, r, c, cell.c_str(), nullptr);
        if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            cutToCellLimit(&cell);
            ++truncated;
            e = worksheet_write_string(sheet, r, c, cell.c_str(), nullptr);
        }
        return e;
    };

    const int fields = rs.fieldCount();
    for (int j = 0; j < fields && failure == LXW_NO_ERROR; ++j) {
        const QByteArray name = rs.field(j).name.toUtf8();
        failure = writeText(0, static_cast<lxw_col_t>(j), std::string_view(name.constData(), name.size()));
    }
    char date[20];
    lxw_row_t r = 1;
    for (const int row : rows) {
        if (failure != LXW_NO_ERROR)
            break;
        // Every 256 records: cheap enough to leave the writer's speed as it is.
        if (progress && (r & 0xFF) == 0 && !progress(static_cast<qint64>(r - 1))) {
            stopped = true;
            break;
        }
        for (int j = 0; j < fields; ++j) {
            if (rs.isNull(row, j))
                continue;
            const lxw_col_t c = static_cast<lxw_col_t>(j);
            lxw_error e = LXW_NO_ERROR;
            switch (rs.field(j).kind) {
            case FieldKind::Number: {
                const double v = rs.number(row, j);
                if (std::isfinite(v)) {
                    e = worksheet_write_number(sheet, r, c, v, nullptr);
                } else {
                    const QByteArray t = rs.text(row, j).toUtf8();
                    e = writeText(r, c, std::string_view(t.constData(), t.size()));
                }
                break;
            }
            case FieldKind::Date:
                if (formatDateKey(rs.dateKey(row, j), date)) {
                    e = worksheet_write_string(sheet, r, c, date, nullptr);
                } else {
                    const QByteArray t = rs.text(row, j).toUtf8();
                    e = writeText(r, c, std::string_view(t.constData(), t.size()));
                }
                break;
            default:
                e = writeText(r, c, rs.utf8(row, j));
                break;
            }
            if (e != LXW_NO_ERROR) {
                failure = e;
                break;
            }
        }
        ++r;
    }
    const lxw_error closed = workbook_close(book);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (cancelled)
        *cancelled = stopped;
    if (stopped) {
        QFile::remove(path);
        *error = QStringLiteral("已取消");
        return false;
    }
    if (failure != LXW_NO_ERROR) {
        QFile::remove(path);
        *error = lxwText(failure);
        return false;
    }
    if (truncatedCells)
        *truncatedCells = truncated;
    return true;
}

} // namespace

bool writeWorkbook(const RecordSet& rs, std::span<const int> rows, const QString& path, QString* error,
                   int* truncatedCells, const WriteProgress& progress, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    const auto write = [&](const QString& part, QString* why) {
        return writeWorkbookAt(rs, rows, part, why, truncatedCells, progress, cancelled);
    };
    return writeFileSafely(path, true, write, error, hasCurrentDb() ? gCurrentDb().location() : QString());
}

QString PrintRecordset(const RecordSet& rs, std::span<const int> rows, const QString& title)
{
    if (rows.empty())
        return QString();
    if (rows.size() > static_cast<size_t>(kMaxPrintRecords)) {
        ShowMsg(QStringLiteral("共有 %1 条记录, 超过电子表格的上限 %2 条, 没有打印。\n请先筛选, 减少记录后再打印。")
                    .arg(rows.size())
                    .arg(kMaxPrintRecords),
                vbInformation);
        return QString();
    }
    if (rs.fieldCount() > kMaxColumns) {
        ShowMsg(
            QStringLiteral("共有 %1 列, 超过电子表格的上限 %2 列, 没有打印。").arg(rs.fieldCount()).arg(kMaxColumns),
            vbInformation);
        return QString();
    }
    QString error;
    const QString path = reservePrintFile(title, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty()) {
        ShowMsg(QStringLiteral("打印失败: ") + error, vbInformation);
        return QString();
    }
    int truncated = 0;
    bool written;
    bool cancelled = false;
    {
        WaitCursor wait;
        written = ProgressiveWrite(rs, rows, path).run(&error, &truncated, &cancelled);
    }
    // The name was reserved empty for this print: a print that did not finish leaves nothing.
    if (!written)
        QFile::remove(path);
    if (cancelled) {
        ShowMsg(QStringLiteral("打印已取消, 未写完的文件已删除。"), vbInformation);
        return QString();
    }
    if (!written) {
        ShowMsg(QStringLiteral("打印失败: ") + error, vbInformation);
        return QString();
    }
    if (!openPrintedFile(path))
        ShowMsg(QStringLiteral("没有找到可以打开电子表格的程序。\n文件已保存在: ") + QDir::toNativeSeparators(path),
                vbInformation);
    if (truncated > 0)
        ShowMsg(QStringLiteral("有 %1 个单元格的文本超过电子表格的上限 %2 个字符, 只打印了前 %2 个字符。")
                    .arg(truncated)
                    .arg(kMaxCellChars),
                vbInformation);
    return path;
}

QString PrintRecordset(const RecordSet& rs, const QString& title)
{
    std::vector<int> all(static_cast<size_t>(rs.RecordCount()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    return PrintRecordset(rs, all, title);
}

void setPrintFolder(const QString& folder)
{
    printFolder() = folder;
}

void setPrintOpener(std::function<bool(const QString& path)> opener)
{
    printOpener() = std::move(opener);
}
