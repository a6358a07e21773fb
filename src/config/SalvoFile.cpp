#include "config/SalvoFile.h"

#include "config/CsvRecords.h"

#include <QHash>
#include <QStandardPaths>
#include <QStringList>

namespace kv {

namespace {

SalvoFileResult refuse(int line, const QString &reason)
{
    SalvoFileResult r;
    r.badLine = line;
    r.reason = reason;
    return r;
}

// A port number as written: digits only, 1 to 16.
int portNumber(const QString &field)
{
    const QString text = field.trimmed();
    bool digits = !text.isEmpty() && text.size() <= 4;
    for (QChar c : text)
        digits = digits && c >= u'0' && c <= u'9';
    const int n = digits ? text.toInt() : 0;
    return n >= 1 && n <= kSalvoMaxPort ? n : 0;
}

} // namespace

QString SalvoNameProblem(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("the name is empty");
    if (n.size() > kSalvoNameMax)
        return QStringLiteral("the name is longer than %1 characters").arg(kSalvoNameMax);
    for (QChar c : n)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return QStringLiteral("the name holds a control character");
    return {};
}

QString SalvoRoutesProblem(const QList<QPair<int, int>> &routes)
{
    if (routes.isEmpty())
        return QStringLiteral("no route");
    if (routes.size() > kSalvoMaxRoutes)
        return QStringLiteral("more than %1 routes").arg(kSalvoMaxRoutes);
    bool seen[kSalvoMaxPort] = {};
    for (const auto &[o, i] : routes) {
        if (o < 0 || o >= kSalvoMaxPort)
            return QStringLiteral("no output %1").arg(o + 1);
        if (i < 0 || i >= kSalvoMaxPort)
            return QStringLiteral("no input %1").arg(i + 1);
        if (seen[o])
            return QStringLiteral("output %1 given twice").arg(o + 1);
        seen[o] = true;
    }
    return {};
}

QByteArray WriteSalvoFile(const QList<Salvo> &salvos)
{
    QByteArray out = "salvo,output,input\r\n";
    for (const Salvo &s : salvos) {
        const QByteArray name = CsvField(s.name.toUtf8());
        for (const auto &[o, i] : s.routes)
            out +=
                name + ',' + QByteArray::number(o + 1) + ',' + QByteArray::number(i + 1) + "\r\n";
    }
    return out;
}

SalvoFileResult ReadSalvoFile(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QList<CsvRecord> records;
    int badLine = 0;
    if (!SplitCsvRecords(b, &records, &badLine))
        return refuse(badLine, QStringLiteral("a quote out of place"));

    SalvoFileResult result;
    QHash<QString, int> byName; // folded name -> index in result.salvos
    bool header = false;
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
            if (f.size() != 3 || f[0].trimmed().compare(u"salvo", Qt::CaseInsensitive) != 0 ||
                f[1].trimmed().compare(u"output", Qt::CaseInsensitive) != 0 ||
                f[2].trimmed().compare(u"input", Qt::CaseInsensitive) != 0)
                return refuse(rec.line, QStringLiteral("the header salvo,output,input is missing"));
            header = true;
            continue;
        }
        if (f.size() != 3)
            return refuse(rec.line, QStringLiteral("%1 fields, not 3").arg(f.size()));
        if (f[0].isEmpty() && f[1].isEmpty() && f[2].isEmpty())
            continue; // a spreadsheet's empty row
        if (const QString why = SalvoNameProblem(f[0]); !why.isEmpty())
            return refuse(rec.line, why);
        const QString name = f[0].trimmed();
        const int output = portNumber(f[1]), input = portNumber(f[2]);
        if (output == 0)
            return refuse(rec.line, QStringLiteral("no output \"%1\"").arg(f[1]));
        if (input == 0)
            return refuse(rec.line, QStringLiteral("no input \"%1\"").arg(f[2]));
        const QString folded = name.toCaseFolded();
        auto at = byName.constFind(folded);
        if (at == byName.cend()) {
            at = byName.insert(folded, int(result.salvos.size()));
            result.salvos.append({name, {}});
        }
        Salvo &s = result.salvos[*at];
        if (s.name != name)
            return refuse(rec.line,
                          QStringLiteral("salvo \"%1\" is also spelt \"%2\"").arg(s.name, name));
        for (const auto &route : s.routes)
            if (route.first == output - 1)
                return refuse(
                    rec.line,
                    QStringLiteral("salvo \"%1\" gives output %2 twice").arg(name).arg(output));
        s.routes.append({output - 1, input - 1});
    }
    if (!header)
        return refuse(1, QStringLiteral("the header salvo,output,input is missing"));
    return result;
}

QString DefaultSalvoFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/salvos.csv");
}

} // namespace kv
