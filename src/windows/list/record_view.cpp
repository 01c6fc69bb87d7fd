#include "windows/list/record_view.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

inline unsigned char fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Byte search with ASCII letters folded. UTF-8 needles can only match at character starts.
bool containsFolded(std::string_view hay, const std::string& needle)
{
    const size_t n = needle.size();
    if (n == 0)
        return true;
    if (hay.size() < n)
        return false;
    const unsigned char first = static_cast<unsigned char>(needle[0]);
    const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
    const auto* nd = reinterpret_cast<const unsigned char*>(needle.data());
    const size_t last = hay.size() - n;
    for (size_t i = 0; i <= last; ++i) {
        if (fold(h[i]) != first)
            continue;
        size_t k = 1;
        while (k < n && fold(h[i + k]) == nd[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// Eight bytes as one word, ASCII letters folded to lower case, the first byte highest, so that
// comparing two words compares the bytes in order. Bytes past the text read as zero.
uint64_t foldedWord(const char* data, size_t size)
{
    uint64_t x = 0;
    if (size > 0)
        std::memcpy(&x, data, std::min<size_t>(size, 8));
    // Adds 0x20 to each byte from 'A' to 'Z', all eight at once; UTF-8 bytes (0x80 and up) and
    // every other byte stay as they are.
    const uint64_t low7 = x & 0x7f7f7f7f7f7f7f7full;
    const uint64_t aboveZ = low7 + 0x2525252525252525ull;
    const uint64_t fromA = low7 + 0x3f3f3f3f3f3f3f3full;
    const uint64_t upper = ~x & (fromA ^ aboveZ) & 0x8080808080808080ull;
    x |= upper >> 2;
    return __builtin_bswap64(x);
}

// Eight bytes of a text from offset on, folded, with how many bytes are left from there (9 for
// "more than eight"), so that a text that ends sorts before a longer one that starts alike.
struct TextKey
{
    uint64_t word;
    int row;
    unsigned char rest;
};

TextKey textKey(const RecordSet& rs, int column, int row, size_t offset)
{
    const std::string_view s = rs.utf8(row, column);
    const size_t left = s.size() > offset ? s.size() - offset : 0;
    return {left > 0 ? foldedWord(s.data() + offset, left) : 0, row,
            static_cast<unsigned char>(std::min<size_t>(left, 9))};
}

// Sorts texts eight bytes at a time: all keys by their first eight bytes, then each run of keys
// that agree (and go on) by their next eight, and so on. Every step compares integers held side
// by side, and a text is read only once per step it is still tied in, so customers of one name
// cost no more than others. Ties keep the query's order.
void sortTexts(const RecordSet& rs, int column, std::vector<TextKey>& keys, bool ascending)
{
    const auto less = [](const TextKey& a, const TextKey& b) {
        return a.word != b.word ? a.word < b.word : a.rest < b.rest;
    };
    struct Run
    {
        size_t begin, end, offset;
    };
    std::vector<Run> runs{{0, keys.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const auto first = keys.begin() + static_cast<std::ptrdiff_t>(run.begin);
        const auto last = keys.begin() + static_cast<std::ptrdiff_t>(run.end);
        if (ascending)
            std::stable_sort(first, last, less);
        else
            std::stable_sort(first, last, [&](const TextKey& a, const TextKey& b) { return less(b, a); });
        for (size_t i = run.begin; i < run.end;) {
            size_t j = i + 1;
            while (j < run.end && keys[j].word == keys[i].word && keys[j].rest == keys[i].rest)
                ++j;
            if (j - i > 1 && keys[i].rest > 8) {
                for (size_t k = i; k < j; ++k)
                    keys[k] = textKey(rs, column, keys[k].row, run.offset + 8);
                runs.push_back({i, j, run.offset + 8});
            }
            i = j;
        }
    }
}

template <typename Key> struct Keyed
{
    Key key;
    int row;
};

// Sorts the non-null records by a key computed once per record; ties keep the query's order.
template <typename Key, typename Less> void sortKeyed(std::vector<Keyed<Key>>& keyed, bool ascending, Less less)
{
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const Keyed<Key>& a, const Keyed<Key>& b) { return less(a, b); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const Keyed<Key>& a, const Keyed<Key>& b) { return less(b, a); });
}

} // namespace

void RecordView::reset(RecordSet records)
{
    m_records = std::move(records);
    m_order.resize(static_cast<size_t>(m_records.RecordCount()));
    std::iota(m_order.begin(), m_order.end(), 0);
    m_rows = m_order;
    m_filter.reset();
    m_inQueryOrder = true;
}

void RecordView::appendRecords(RecordSet more, int firstRow)
{
    m_records.truncate(firstRow);
    m_records.appendRecords(std::move(more));
    const auto n = static_cast<size_t>(m_records.RecordCount());
    // Rows shown as read: the new ones follow those on show, unless a filter or sort was in force.
    size_t from = std::min({static_cast<size_t>(firstRow), m_order.size(), m_rows.size()});
    if (m_filter || !m_inQueryOrder || m_rows.size() != m_order.size())
        from = 0;
    m_order.resize(n);
    std::iota(m_order.begin() + static_cast<std::ptrdiff_t>(from), m_order.end(), static_cast<int>(from));
    m_rows.resize(n);
    std::copy(m_order.begin() + static_cast<std::ptrdiff_t>(from), m_order.end(),
              m_rows.begin() + static_cast<std::ptrdiff_t>(from));
    m_filter.reset();
    m_inQueryOrder = true;
}

RecordSet RecordView::takeRecords()
{
    RecordSet taken = std::move(m_records);
    reset(RecordSet());
    return taken;
}

bool RecordView::parseFilterDate(const QString& value, qint64* key)
{
    const QByteArray text = value.trimmed().toLatin1();
    if (text.size() != 10 && text.size() != 19)
        return false;
    if (text.size() == 19 && text[10] != ' ')
        return false;
    const std::string_view view(text.constData(), static_cast<size_t>(text.size()));
    if (!RecordSet::parseDateKey(view, key))
        return false;
    // parseDateKey takes any day up to 31; the calendar decides.
    return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt()).isValid();
}

RecordView::FilterResult RecordView::makeFilter(const QString& fieldName, const QString& value, Filter* f) const
{
    const int column = m_records.fieldIndex(fieldName.trimmed());
    if (column < 0)
        return FilterResult::NoSuchColumn;
    f->column = column;
    f->kind = m_records.field(column).kind;
    switch (f->kind) {
    case FieldKind::Text: {
        const QByteArray bytes = value.toUtf8();
        f->needle.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        for (char& c : f->needle)
            c = static_cast<char>(fold(static_cast<unsigned char>(c)));
        return FilterResult::Applied;
    }
    case FieldKind::Number: {
        bool ok = false;
        f->number = value.trimmed().toDouble(&ok);
        return ok && std::isfinite(f->number) ? FilterResult::Applied : FilterResult::BadValue;
    }
    case FieldKind::Date:
        return parseFilterDate(value, &f->date) ? FilterResult::Applied : FilterResult::BadValue;
    case FieldKind::Other:
        break;
    }
    return FilterResult::NotFilterable;
}

RecordView::FilterResult RecordView::checkFilter(const QString& fieldName, const QString& value) const
{
    Filter f;
    return makeFilter(fieldName, value, &f);
}

RecordView::FilterResult RecordView::setFilter(const QString& fieldName, const QString& value)
{
    Filter f;
    const FilterResult result = makeFilter(fieldName, value, &f);
    if (result != FilterResult::Applied)
        return result;
    m_filter = std::move(f);
    applyFilter();
    return result;
}

void RecordView::applyFilter()
{
    m_rows.clear();
    if (!m_filter) {
        m_rows = m_order;
        return;
    }
    const Filter& f = *m_filter;
    const RecordSet& rs = m_records;
    m_rows.reserve(m_order.size());
    switch (f.kind) {
    case FieldKind::Text: {
        // Without a letter in the value, case does not matter and the plain byte search is faster.
        const bool letters = std::any_of(f.needle.begin(), f.needle.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        for (int row : m_order) {
            if (rs.isNull(row, f.column))
                continue;
            const std::string_view hay = rs.utf8(row, f.column);
            if (letters ? containsFolded(hay, f.needle) : hay.find(f.needle) != std::string_view::npos)
                m_rows.push_back(row);
        }
        break;
    }
    case FieldKind::Number:
        for (int row : m_order) {
            if (!rs.isNull(row, f.column) && rs.number(row, f.column) == f.number)
                m_rows.push_back(row);
        }
        break;
    case FieldKind::Date:
        for (int row : m_order) {
            if (!rs.isNull(row, f.column) && rs.dateKey(row, f.column) == f.date)
                m_rows.push_back(row);
        }
        break;
    case FieldKind::Other:
        m_rows = m_order;
        break;
    }
}

void RecordView::sort(int column, bool ascending)
{
    m_inQueryOrder = false;
    const RecordSet& rs = m_records;
    const int count = rs.RecordCount();
    std::vector<int> nulls;
    m_order.clear();
    m_order.reserve(static_cast<size_t>(count));

    const auto finish = [&](const auto& keyed) {
        if (ascending)
            m_order.insert(m_order.end(), nulls.begin(), nulls.end());
        for (const auto& k : keyed)
            m_order.push_back(k.row);
        if (!ascending)
            m_order.insert(m_order.end(), nulls.begin(), nulls.end());
    };

    switch (rs.field(column).kind) {
    case FieldKind::Number: {
        std::vector<Keyed<double>> keyed;
        keyed.reserve(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row) {
            if (rs.isNull(row, column))
                nulls.push_back(row);
            else
                keyed.push_back({rs.number(row, column), row});
        }
        sortKeyed(keyed, ascending, [](const auto& a, const auto& b) { return a.key < b.key; });
        finish(keyed);
        break;
    }
    case FieldKind::Date: {
        std::vector<Keyed<qint64>> keyed;
        keyed.reserve(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row) {
            if (rs.isNull(row, column))
                nulls.push_back(row);
            else
                keyed.push_back({rs.dateKey(row, column), row});
        }
        sortKeyed(keyed, ascending, [](const auto& a, const auto& b) { return a.key < b.key; });
        finish(keyed);
        break;
    }
    case FieldKind::Text:
    case FieldKind::Other: {
        std::vector<TextKey> keyed;
        keyed.reserve(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row) {
            if (rs.isNull(row, column))
                nulls.push_back(row);
            else
                keyed.push_back(textKey(rs, column, row, 0));
        }
        sortTexts(rs, column, keyed, ascending);
        finish(keyed);
        break;
    }
    }
    applyFilter();
}
