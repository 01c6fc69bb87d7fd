#pragma once
// The booking sheet's grid: vehicles down (grouped by type), days across, each bar of a contract,
// a booking or a repair where it falls. It paints only what the viewport shows, and holds only
// the bars of the days shown: scrolling across reads the new period's rows again.
#include "rental/core/booking_sheet_data.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <optional>

class BookingSheetView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit BookingSheetView(QWidget* parent = nullptr);

    // The vehicles down the sheet; the bars are read again. Throws DbError.
    void setVehicles(std::vector<rental::SheetVehicle> vehicles);
    // The first day shown and how many. Reads the bars again. Throws DbError.
    void setPeriod(const QDate& first, int days);
    QDate firstDay() const { return m_first; }
    int days() const { return m_days; }
    // Reads the bars of the period again (after a change elsewhere). Throws DbError.
    void reload();

    const std::vector<rental::SheetVehicle>& vehicles() const { return m_vehicles; }
    const QHash<QString, std::vector<rental::SheetBar>>& bars() const { return m_bars; }
    // The cell the keyboard is on: a vehicle's index and a day.
    int currentVehicle() const { return m_currentVehicle; }
    QDate currentDay() const { return m_currentDay; }

    // The height of one row and the width of the name column, in pixels.
    static constexpr int kRowHeight = 22;
    static constexpr int kNameWidth = 170;
    // The heading: the month, the day, the cars free that day.
    static constexpr int kHeaderHeight = 54;
    // How many of the cars shown are free on each day shown (no bar but a returned contract).
    const std::vector<int>& freeCounts() const { return m_freeCounts; }
    // Whether a booking falls on days the car is in repair.
    bool clashesWithRepair(int vehicle, const rental::SheetBar& bar) const;

Q_SIGNALS:
    void barOpened(const rental::SheetBar& bar);
    // A new booking of the car for the days from `first` to `last`, both included.
    void bookingAsked(const QString& plate, const QDate& first, const QDate& last);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // One line of the sheet: a type's heading (vehicle -1) or a vehicle.
    struct Line
    {
        QString heading;
        int vehicle = -1;
    };
    void rebuildLines();
    void countFree();
    void updateScrollBars();
    double dayWidth() const;
    double xOf(qint64 key) const;
    qint64 dayKey(const QDate& day) const;
    int lineAt(int y) const;
    std::optional<QDate> dayAt(int x) const;
    const rental::SheetBar* barAt(int vehicle, const QPoint& pos) const;
    const rental::SheetBar* barOnDay(int vehicle, const QDate& day) const;
    // The car's bar on top (the last painted) of those covers accepts.
    template <typename Covers> const rental::SheetBar* topBar(int vehicle, Covers covers) const;
    bool daysFree(int vehicle, const QDate& first, const QDate& last) const;
    void moveCurrent(int lines, int days);
    int lineOfVehicle(int vehicle) const;

    std::vector<rental::SheetVehicle> m_vehicles;
    std::vector<Line> m_lines;
    QHash<QString, std::vector<rental::SheetBar>> m_bars;
    QDate m_first;
    qint64 m_firstKey = 0; // m_first's midnight as a date key
    int m_days = 14;
    std::vector<int> m_freeCounts;
    int m_currentVehicle = -1;
    QDate m_currentDay;
    // A drag over free days of one vehicle.
    int m_dragVehicle = -1;
    QDate m_dragFrom, m_dragTo;
};
