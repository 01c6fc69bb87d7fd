#include "data/lookup_indexes.h"

#include "data/find_view.h"
#include "data/session.h"

#include <iterator>

namespace {

const LookupIndex kIndexes[] = {
    // A rent-out makes sure its new contract number is not taken; the agreement is read by it.
    {"ix汽车租赁信息_合同编号", "汽车租赁信息", "合同编号"},
    // Renaming or deleting a member type looks for the customers who have it.
    {"ix客户信息_会员类型", "客户信息", "会员类型"},
};

} // namespace

const LookupIndex* lookupIndexesBegin()
{
    return std::begin(kIndexes);
}

const LookupIndex* lookupIndexesEnd()
{
    return std::end(kIndexes);
}

QString lookupIndexesScript()
{
    QString script;
    for (const LookupIndex* i = lookupIndexesBegin(); i != lookupIndexesEnd(); ++i)
        script += QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (\"%3\");\n")
                      .arg(QString::fromUtf8(i->name), QString::fromUtf8(i->table), QString::fromUtf8(i->column));
    return script;
}

void addLookupIndexesAndFindView(clsCurrentDb& db)
{
    db.executeScript(lookupIndexesScript());
    db.executeScript(replaceFindViewScript(db.engine()));
}
