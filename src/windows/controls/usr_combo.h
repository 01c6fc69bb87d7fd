#pragma once
// The data-bound combo: an editable combo box whose list comes from an SQL query (its first
// column), refilled each time the control is shown. Leaving it with a text that is not found in
// the list is refused, so a host gets only values that exist in the other table (or nothing).
#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class QTimer;

class usrCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit usrCombo(QWidget* parent = nullptr);

    // The text of the box (typed or chosen).
    QString Text() const { return currentText(); }
    void setText(const QString& text);

    // The query whose first column gives the list; identifiers in double quotes, values as "?"
    // with their parameters. Setting it does not refill the list.
    QString DataSource() const { return m_dataSource; }
    QVariantList dataSourceParams() const { return m_params; }
    void setDataSource(const QString& sql, const QVariantList& params = {});

    // For a list too long to hold (every customer, every plate): the list holds only the items
    // that contain the text in the box (at most limit of them, in the query's order), asked for
    // again as the operator types; the check on leaving and the choice ask the database for
    // the text itself. column: the name of the data source's first column.
    void setLookup(const QString& column, int limit = 200);
    bool isLookup() const { return !m_lookupColumn.isEmpty(); }

    // Refills the list from the shared session: the non-empty values of the first column, in
    // the query's order. The text is kept. Nothing happens for an empty data source. Throws
    // DbError.
    void DataShow();
    // The text becomes the query's first value (empty for a null). Throws DbError.
    void TextDataShow();

    // Every item of the list, each followed by "|" (items 男, 女 give "男|女|").
    QString checkText() const;
    // The rule applied when the focus leaves the box: an empty text passes; otherwise the text
    // must occur somewhere in the check text (case-sensitive, a part of an item is enough).
    static bool passesCheck(const QString& text, const QString& checkText);
    // The check on leaving the box; the kept word always passes.
    bool textPasses() const { return isKeptText() || passesCheck(Text(), checkText()); }

    // The stored word of the record an editor opened: shown and kept even when the list no
    // longer offers it (an insurer since deleted, the vehicle's own, taken garage place), so
    // that the operator can still save other fields or delete the record. Empty: none.
    void setKeptText(const QString& text) { m_kept = text; }
    QString keptText() const { return m_kept; }
    // What an add or a save takes: the empty text, one whole item, or (keptCounts, a save of
    // the opened record) the kept word.
    bool isChosenText(bool keptCounts = true) const;

    // True from the moment a combo has refused its text until the focus is back in it: a
    // button pressed meanwhile must not act on the refused text.
    static bool refusalInProgress();

    static constexpr int kHeightTwips = 300;

Q_SIGNALS:
    // The focus left the box with a text that passed the check.
    void NoDataOpenForm();

protected:
    void showEvent(QShowEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refuseLater();
    // A look-up combo's list, for the text (when it was filled for another).
    void listFor(const QString& text) const;
    bool databaseHas(const QString& text) const;

    QString m_dataSource;
    QVariantList m_params;
    QString m_kept;
    bool m_refusalPending = false;
    QString m_lookupColumn;
    int m_lookupLimit = 200;
    mutable std::optional<QString> m_listedFor; // the text a look-up list was filled for
    QTimer* m_typing = nullptr;

    bool isKeptText() const { return !m_kept.isEmpty() && Text() == m_kept; }
};
