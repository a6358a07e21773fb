#pragma once
// The CSV the console's own files share: UTF-8, fields quoted as RFC 4180 has it, any line
// end. Splitting keeps each record's line so that a reader can name the first bad one.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kv {

struct CsvRecord {
    QList<QByteArray> fields;
    int line = 0;      // line of the file (from 1) where the record starts
    bool blank = true; // no byte at all on its line
};

// False with *badLine set on a quote out of place.
bool SplitCsvRecords(const QByteArray &bytes, QList<CsvRecord> *records, int *badLine);
// The field as written, quoted when it must be.
QByteArray CsvField(const QByteArray &field);
// False when the bytes are not UTF-8.
bool DecodeCsvText(const QByteArray &bytes, QString *out);

} // namespace kv
