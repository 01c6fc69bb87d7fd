#pragma once
// Deleting one record. On a server nobody holds a table's DELETE right (it would also let an
// operator lock the whole table): a delete goes through the server's function, which asks the
// operator's role first. On SQLite a plain statement.
#include <QString>

class clsCurrentDb;

// The rows deleted (0: none had that key). Throws DbError, also when the role may not.
int deleteRecord(clsCurrentDb& db, const QString& table, qint64 id);
// A contract, only while its state and car are still the ones read.
int deleteContractRow(clsCurrentDb& db, qint64 id, const QString& state, const QString& plate);
