#include "config/LabelCsv.h"

#include "config/CsvRecords.h"

namespace kv {

namespace {

LabelCsvResult refuse(int line, const QString &reason)
{
    LabelCsvResult r;
    r.badLine = line;
    r.reason = reason;
    return r;
}

int kindOf(const QString &text)
{
    for (int k = 0; k < kLabelCsvKindCount; ++k) {
        if (text.compare(QLatin1String(kLabelCsvKinds[k]), Qt::CaseInsensitive) == 0)
            return k;
    }
    return -1;
}

} // namespace

QByteArray WriteLabelCsv(const QList<LabelRow> &rows)
{
    QByteArray out = "kind,number,label\r\n";
    for (const LabelRow &r : rows) {
        if (r.kind < 0 || r.kind >= kLabelCsvKindCount)
            continue;
        out += kLabelCsvKinds[r.kind];
        out += ',' + QByteArray::number(r.number) + ',' + CsvField(r.label.toUtf8()) + "\r\n";
    }
    return out;
}

LabelCsvResult ReadLabelCsv(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);

    QList<CsvRecord> records;
    int badLine = 0;
    if (!SplitCsvRecords(b, &records, &badLine))
        return refuse(badLine, QStringLiteral("a quote out of place"));

    LabelCsvResult result;
    bool header = false;
    bool seen[kLabelCsvKindCount][16] = {};
    for (const CsvRecord &rec : records) {
        if (rec.blank)
            continue;
        QStringList f;
        for (const QByteArray &raw : rec.fields) {
            QString text;
            if (!DecodeCsvText(raw, &text))
                return refuse(rec.line, QStringLiteral("not UTF-8 text"));
            f << text;
        }
        if (!header) {
            if (f.size() != 3 || f[0].trimmed().compare(u"kind", Qt::CaseInsensitive) != 0 ||
                f[1].trimmed().compare(u"number", Qt::CaseInsensitive) != 0 ||
                f[2].trimmed().compare(u"label", Qt::CaseInsensitive) != 0)
                return refuse(rec.line, QStringLiteral("the header kind,number,label is missing"));
            header = true;
            continue;
        }
        if (f.size() != 3)
            return refuse(rec.line, QStringLiteral("%1 fields, not 3").arg(f.size()));
        if (f[0].isEmpty() && f[1].isEmpty() && f[2].isEmpty())
            continue; // a spreadsheet's empty row
        const int kind = kindOf(f[0].trimmed());
        if (kind < 0)
            return refuse(rec.line, QStringLiteral("unknown kind \"%1\"").arg(f[0]));
        const QString numberText = f[1].trimmed();
        bool isNumber = !numberText.isEmpty() && numberText.size() <= 4;
        for (QChar c : numberText)
            isNumber = isNumber && c >= u'0' && c <= u'9';
        const int number = isNumber ? numberText.toInt() : 0;
        if (number < 1 || number > kLabelCsvCounts[kind])
            return refuse(
                rec.line,
                QStringLiteral("no %1 \"%2\"").arg(QLatin1String(kLabelCsvKinds[kind]), f[1]));
        if (f[2].size() > kLabelCsvMaxLength)
            return refuse(rec.line, QStringLiteral("label longer than six characters"));
        if (seen[kind][number - 1])
            return refuse(rec.line, QStringLiteral("%1 %2 given twice")
                                        .arg(QLatin1String(kLabelCsvKinds[kind]))
                                        .arg(number));
        seen[kind][number - 1] = true;
        result.rows.append({kind, number, f[2]});
    }
    if (!header)
        return refuse(1, QStringLiteral("the header kind,number,label is missing"));
    return result;
}

} // namespace kv
