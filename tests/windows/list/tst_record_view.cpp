// Filter and sort of the rows a list window shows, on a small record set made by hand.
#include "windows/list/record_view.h"

#include <QTest>
#include <algorithm>
#include <numeric>
#include <random>
#include <string>

namespace {

qint64 key(const char* text)
{
    qint64 k = 0;
    RecordSet::parseDateKey(text, &k);
    return k;
}

// ID, 名称 (text), 金额 (number), 日期 (date), 备注 (long text). Row 3 holds the nulls.
RecordSet sample()
{
    RecordSet rs;
    rs.addField(QStringLiteral("ID"), FieldKind::Number);
    rs.addField(QStringLiteral("名称"), FieldKind::Text);
    rs.addField(QStringLiteral("金额"), FieldKind::Number);
    rs.addField(QStringLiteral("日期"), FieldKind::Date);
    rs.addField(QStringLiteral("备注"), FieldKind::Other);
    struct Row
    {
        const char* name;
        double amount;
        const char* date;
    };
    const Row rows[] = {
        {"京A12345", 260, "2008-05-01 00:00:00"},         // 1
        {"O'Brien 50% [x]", 1500, "2008-05-01 14:05:09"}, // 2
        {nullptr, 0, nullptr},                            // 3: nulls
        {"jing a12", 260, "2009-01-02 08:00:00"},         // 4
        {"", 99.5, "2008-05-01 00:00:00"},                // 5
        {"Zhang", 260, "2007-12-31 23:59:59"},            // 6
    };
    int id = 0;
    for (const Row& r : rows) {
        rs.appendNumber(0, ++id);
        if (r.name) {
            rs.appendText(1, QString::fromUtf8(r.name));
            rs.appendNumber(2, r.amount);
            rs.appendDate(3, key(r.date));
        } else {
            rs.appendNull(1);
            rs.appendNull(2);
            rs.appendNull(3);
        }
        rs.appendText(4, QStringLiteral("说明"));
        rs.endRow();
    }
    return rs;
}

QList<int> ids(const RecordView& v)
{
    QList<int> out;
    for (int row : v.rows())
        out << static_cast<int>(v.records().number(row, 0));
    return out;
}

} // namespace

class TestRecordView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filter_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("expected");
        const int applied = static_cast<int>(RecordView::FilterResult::Applied);
        const int bad = static_cast<int>(RecordView::FilterResult::BadValue);
        // Text: contains, ASCII letters in either case, the value as it stands.
        QTest::newRow("text contains") << "名称"
                                       << "a12" << applied << QList<int>{1, 4};
        QTest::newRow("text either case") << "名称"
                                          << "A12" << applied << QList<int>{1, 4};
        QTest::newRow("text chinese") << "名称"
                                      << "京" << applied << QList<int>{1};
        QTest::newRow("text quote") << "名称"
                                    << "O'B" << applied << QList<int>{2};
        QTest::newRow("text percent is a character") << "名称"
                                                     << "50%" << applied << QList<int>{2};
        QTest::newRow("text percent alone") << "名称"
                                            << "%" << applied << QList<int>{2};
        QTest::newRow("text bracket") << "名称"
                                      << "[x]" << applied << QList<int>{2};
        QTest::newRow("text blanks count") << "名称"
                                           << " a1" << applied << QList<int>{4};
        QTest::newRow("text empty keeps all but null") << "名称"
                                                       << "" << applied << QList<int>{1, 2, 4, 5, 6};
        QTest::newRow("column name trimmed, any case") << "  名称 "
                                                       << "zh" << applied << QList<int>{6};
        // Number: equals.
        QTest::newRow("number") << "金额"
                                << "260" << applied << QList<int>{1, 4, 6};
        QTest::newRow("number decimal") << "金额"
                                        << "99.50" << applied << QList<int>{5};
        QTest::newRow("number blanks") << " 金额"
                                       << " 1500 " << applied << QList<int>{2};
        QTest::newRow("number id") << "id"
                                   << "3" << applied << QList<int>{3};
        QTest::newRow("number empty") << "金额"
                                      << "" << bad << QList<int>{};
        QTest::newRow("number text") << "金额"
                                     << "abc" << bad << QList<int>{};
        QTest::newRow("number quote") << "金额"
                                      << "1'" << bad << QList<int>{};
        QTest::newRow("number nan") << "金额"
                                    << "nan" << bad << QList<int>{};
        // Date: equals, date only meaning midnight.
        QTest::newRow("date only") << "日期"
                                   << "2008-05-01" << applied << QList<int>{1, 5};
        QTest::newRow("date and time") << "日期"
                                       << "2008-05-01 14:05:09" << applied << QList<int>{2};
        QTest::newRow("date no match") << "日期"
                                       << "2030-01-01" << applied << QList<int>{};
        QTest::newRow("date empty") << "日期"
                                    << "" << bad << QList<int>{};
        QTest::newRow("date not a day") << "日期"
                                        << "2008-02-30" << bad << QList<int>{};
        QTest::newRow("date other form") << "日期"
                                         << "2008/05/01" << bad << QList<int>{};
        QTest::newRow("date trailing text") << "日期"
                                            << "2008-05-01 14:05:09x" << bad << QList<int>{};
        QTest::newRow("date text") << "日期"
                                   << "昨天" << bad << QList<int>{};
        // Other kind and unknown columns change nothing.
        QTest::newRow("long text") << "备注"
                                   << "说明" << static_cast<int>(RecordView::FilterResult::NotFilterable)
                                   << QList<int>{};
        QTest::newRow("no such column") << "不存在"
                                        << "1" << static_cast<int>(RecordView::FilterResult::NoSuchColumn)
                                        << QList<int>{};
    }
    void filter()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(int, result);
        QFETCH(QList<int>, expected);
        RecordView v;
        v.reset(sample());
        // A filter in force before: a refused one leaves it in place.
        QCOMPARE(v.setFilter(QStringLiteral("金额"), QStringLiteral("260")), RecordView::FilterResult::Applied);
        QCOMPARE(static_cast<int>(v.checkFilter(column, value)), result);
        QCOMPARE(static_cast<int>(v.setFilter(column, value)), result);
        if (result == static_cast<int>(RecordView::FilterResult::Applied))
            QCOMPARE(ids(v), expected);
        else
            QCOMPARE(ids(v), (QList<int>{1, 4, 6}));
    }

    void sort_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QList<int>>("expected");
        // Nulls first going up, last going down; equal values keep the query's order.
        // Texts by character code, letters folded: latin before Chinese.
        QTest::newRow("text up") << 1 << true << QList<int>{3, 5, 4, 2, 6, 1};
        QTest::newRow("text down") << 1 << false << QList<int>{1, 6, 2, 4, 5, 3};
        QTest::newRow("number up") << 2 << true << QList<int>{3, 5, 1, 4, 6, 2};
        QTest::newRow("number down") << 2 << false << QList<int>{2, 1, 4, 6, 5, 3};
        QTest::newRow("date up") << 3 << true << QList<int>{3, 6, 1, 5, 2, 4};
        QTest::newRow("date down") << 3 << false << QList<int>{4, 2, 1, 5, 6, 3};
    }
    void sort()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QList<int>, expected);
        RecordView v;
        v.reset(sample());
        v.sort(0, false); // an earlier sort does not decide ties
        v.sort(column, ascending);
        QCOMPARE(ids(v), expected);
    }

    // Texts longer than the eight bytes compared first, and letters in either case.
    void sortLongTexts()
    {
        RecordSet rs;
        rs.addField(QStringLiteral("T"), FieldKind::Text);
        for (const char* t :
             {"contract-0002", "Contract-0001", "contract-00010", "contract-0001", "张三 110", "张三 101"}) {
            rs.appendText(0, QString::fromUtf8(t));
            rs.endRow();
        }
        RecordView v;
        v.reset(std::move(rs));
        v.sort(0, true);
        QStringList got;
        for (int row : v.rows())
            got << v.records().text(row, 0);
        QCOMPARE(got, (QStringList{"Contract-0001", "contract-0001", "contract-00010", "contract-0002", "张三 101",
                                   "张三 110"}));
    }

    // Many texts with long common starts, letters in either case and the characters on either
    // side of the letters, in both directions: the order is that of a byte-by-byte compare of
    // the folded texts, ties in the query's order.
    void sortMatchesFoldedBytewiseOrder()
    {
        const QList<QByteArray> pieces = {"A", "a", "Z", "z", "@", "[", "`", "{", "0", "张", "\xff", "王伟 1101"};
        std::mt19937 rng(7);
        RecordSet rs;
        rs.addField(QStringLiteral("T"), FieldKind::Text);
        std::vector<std::string> texts;
        for (int i = 0; i < 3000; ++i) {
            std::string t;
            const int parts = static_cast<int>(rng() % 8);
            for (int k = 0; k < parts; ++k)
                t += pieces[static_cast<int>(rng() % pieces.size())].toStdString();
            rs.appendText(0, t.data(), t.size());
            rs.endRow();
            texts.push_back(t);
        }
        const auto folded = [](std::string t) {
            for (char& c : t)
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            return t;
        };
        for (const bool ascending : {true, false}) {
            std::vector<int> expected(texts.size());
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const std::string x = folded(texts[static_cast<size_t>(a)]);
                const std::string y = folded(texts[static_cast<size_t>(b)]);
                const auto less = [](const std::string& p, const std::string& q) {
                    return std::lexicographical_compare(p.begin(), p.end(), q.begin(), q.end(), [](char l, char r) {
                        return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
                    });
                };
                return ascending ? less(x, y) : less(y, x);
            });
            RecordView v;
            v.reset(rs);
            v.sort(0, ascending);
            QVERIFY(v.rows() == expected);
        }
    }

    // The filter keeps the sort's order, the sort keeps the filter; reset drops both.
    void filterAndSortTogether()
    {
        RecordView v;
        v.reset(sample());
        QCOMPARE(v.setFilter(QStringLiteral("金额"), QStringLiteral("260")), RecordView::FilterResult::Applied);
        v.sort(3, false);
        QCOMPARE(ids(v), (QList<int>{4, 1, 6}));
        QCOMPARE(v.setFilter(QStringLiteral("名称"), QStringLiteral("a")), RecordView::FilterResult::Applied);
        QCOMPARE(ids(v), (QList<int>{4, 1, 6}));
        v.reset(sample());
        QCOMPARE(ids(v), (QList<int>{1, 2, 3, 4, 5, 6}));
    }
};

QTEST_GUILESS_MAIN(TestRecordView)
#include "tst_record_view.moc"
