#pragma once
// The indexes the owner's reports read by: contracts by the time they were made, rented out and
// returned, and the action log by the record it names (who rented out or settled a contract).
#include <QString>

struct IndexDefinition
{
    const char* name;
    const char* table;
    const char* column;
};

inline constexpr IndexDefinition kReportIndexes[] = {
    {"ix汽车租赁信息_合同编号", "汽车租赁信息", "合同编号"},
    {"ix汽车租赁信息_租车时间", "汽车租赁信息", "租车时间"},
    {"ix汽车租赁信息_归还日期", "汽车租赁信息", "归还日期"},
    {"ix操作日志_记录ID", "操作日志", "记录ID"},
};

// CREATE INDEX IF NOT EXISTS for each of them (the same on both engines).
QString reportIndexesScript();
