// Importing a salvo file of any bytes: ReadSalvoFile either names a line or gives salvos that
// are all valid, and those written back read again as the same salvos.

#include "config/SalvoFile.h"

#include <QByteArray>
#include <QSet>
#include <cstdint>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const SalvoFileResult r = ReadSalvoFile(bytes);
    if (!r.ok()) {
        if (!r.salvos.isEmpty() || r.reason.isEmpty() || r.badLine < 1)
            __builtin_trap();
        return 0;
    }
    QSet<QString> names;
    for (const Salvo &s : r.salvos) {
        if (!SalvoNameProblem(s.name).isEmpty() || !SalvoRoutesProblem(s.routes).isEmpty() ||
            s.name != s.name.trimmed() || names.contains(s.name.toCaseFolded()))
            __builtin_trap();
        names.insert(s.name.toCaseFolded());
    }
    const SalvoFileResult again = ReadSalvoFile(WriteSalvoFile(r.salvos));
    if (!again.ok() || again.salvos != r.salvos)
        __builtin_trap();
    return 0;
}
