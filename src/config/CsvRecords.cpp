#include "config/CsvRecords.h"

#include <QStringDecoder>

namespace kv {

QByteArray CsvField(const QByteArray &field)
{
    if (!field.contains(',') && !field.contains('"') && !field.contains('\r') &&
        !field.contains('\n'))
        return field;
    QByteArray out = field;
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

bool SplitCsvRecords(const QByteArray &b, QList<CsvRecord> *records, int *badLine)
{
    qsizetype i = 0;
    const qsizetype n = b.size();
    int line = 1;
    auto lineEnd = [&](qsizetype at) -> qsizetype { // length of the line end at `at`, or 0
        if (at >= n)
            return 0;
        if (b[at] == '\r')
            return at + 1 < n && b[at + 1] == '\n' ? 2 : 1;
        return b[at] == '\n' ? 1 : 0;
    };
    while (i < n) {
        CsvRecord r;
        r.line = line;
        for (;;) {
            QByteArray field;
            if (i < n && b[i] == '"') {
                r.blank = false;
                ++i;
                for (;;) {
                    if (i >= n) {
                        *badLine = r.line;
                        return false; // quote never closed
                    }
                    if (b[i] == '"') {
                        if (i + 1 < n && b[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (const qsizetype e = lineEnd(i)) {
                        field += b.mid(i, e);
                        i += e;
                        ++line;
                        continue;
                    }
                    field += b[i++];
                }
                if (i < n && b[i] != ',' && !lineEnd(i)) {
                    *badLine = r.line;
                    return false; // text after the closing quote
                }
            } else {
                while (i < n && b[i] != ',' && !lineEnd(i)) {
                    if (b[i] == '"') {
                        *badLine = r.line;
                        return false; // quote inside an unquoted field
                    }
                    field += b[i++];
                }
            }
            if (!field.isEmpty())
                r.blank = false;
            r.fields.append(field);
            if (i < n && b[i] == ',') {
                r.blank = false;
                ++i;
                continue;
            }
            break;
        }
        if (const qsizetype e = lineEnd(i)) {
            i += e;
            ++line;
        }
        records->append(r);
    }
    return true;
}

bool DecodeCsvText(const QByteArray &bytes, QString *out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace kv
