#pragma once
// Salvo files: CSV in UTF-8 with the header "salvo,output,input", one row per route, numbers
// from 1. The console keeps its own salvos in one such file, and exports and imports the
// same form. Reading is all or nothing: the first bad line refuses the file.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kv {

inline constexpr int kSalvoNameMax = 24;
inline constexpr int kSalvoMaxRoutes = 16;
inline constexpr int kSalvoMaxPort = 16;
// Far more than any number of salvos an operator keeps.
inline constexpr qint64 kSalvoFileMaxBytes = 4 * 1024 * 1024;

struct Salvo {
    QString name;
    QList<QPair<int, int>> routes; // (output, input), 0-based, one per output at most
    bool operator==(const Salvo &) const = default;
};

struct SalvoFileResult {
    QList<Salvo> salvos; // in file order of their first rows; empty when refused
    int badLine = 0;     // line of the file (from 1) where the first bad row starts; 0 = good
    QString reason;
    bool ok() const { return badLine == 0; }
};

// Why a name cannot be a salvo's; empty when it can. Names are trimmed before they are
// judged.
QString SalvoNameProblem(const QString &name);
// Why the routes cannot be a salvo's (no route, too many, an output twice, a number beyond
// 16); empty when they can.
QString SalvoRoutesProblem(const QList<QPair<int, int>> &routes);

QByteArray WriteSalvoFile(const QList<Salvo> &salvos);
// Rows of one salvo need not be together; names that differ only in case are one salvo
// spelt two ways and refuse the file.
SalvoFileResult ReadSalvoFile(const QByteArray &bytes);

// AppDataLocation/salvos.csv
QString DefaultSalvoFile();

} // namespace kv
