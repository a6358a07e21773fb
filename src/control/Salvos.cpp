#include "control/Salvos.h"

#include "config/SafeWrite.h"
#include "control/CommitPath.h"
#include "control/Core.h"
#include "control/FollowSwitcher.h"
#include "control/Routing.h"
#include "control/UndoTake.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kv {

namespace {

QString Folded(const QString &name) { return name.trimmed().toCaseFolded(); }

Salvo Tidy(const Salvo &salvo)
{
    Salvo s{salvo.name.trimmed(), salvo.routes};
    std::sort(s.routes.begin(), s.routes.end());
    return s;
}

QString PairText(int output, int input)
{
    return QStringLiteral("output %1 to input %2").arg(output + 1).arg(input + 1);
}

} // namespace

Salvos::Salvos(Core &core, QObject *parent) : QObject(parent), m_core(core) {}

void Salvos::load(const QString &fileName)
{
    m_fileName = fileName;
    m_salvos.clear();
    m_problem.clear();
    m_blocked = false;
    QFile file(fileName);
    if (!file.exists()) {
        emit listChanged();
        return;
    }
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else {
        const QByteArray bytes = file.read(kSalvoFileMaxBytes + 1);
        if (file.error() != QFileDevice::NoError)
            why = file.errorString();
        else if (bytes.size() > kSalvoFileMaxBytes)
            why = QStringLiteral("larger than 4 MiB");
        else if (const SalvoFileResult r = ReadSalvoFile(bytes); !r.ok())
            why = QStringLiteral("line %1: %2").arg(r.badLine).arg(r.reason);
        else
            for (const Salvo &s : r.salvos)
                m_salvos << Tidy(s);
        file.close();
    }
    if (!why.isEmpty()) {
        m_salvos.clear();
        const QFileInfo info(fileName);
        const QString aside = info.dir().filePath(
            QStringLiteral("salvos-damaged-%1.csv")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
        if (QFile::rename(fileName, aside)) {
            m_problem = QStringLiteral("Salvos file damaged (%1): kept as %2, no salvos loaded")
                            .arg(why, aside);
        } else {
            m_blocked = true;
            m_problem =
                QStringLiteral("Salvos file damaged (%1): no salvos loaded, none will be saved")
                    .arg(why);
        }
    }
    emit listChanged();
    if (!m_problem.isEmpty())
        emit problemChanged(m_problem);
}

QStringList Salvos::names() const
{
    QStringList list;
    for (const Salvo &s : m_salvos)
        list << s.name;
    return list;
}

int Salvos::indexOf(const QString &name) const
{
    const QString folded = Folded(name);
    for (int k = 0; k < m_salvos.size(); ++k)
        if (Folded(m_salvos[k].name) == folded)
            return k;
    return -1;
}

std::optional<Salvo> Salvos::find(const QString &name) const
{
    const int k = indexOf(name);
    return k < 0 ? std::nullopt : std::optional<Salvo>(m_salvos[k]);
}

QString Salvos::problemWith(const Salvo &salvo, const QString &replacing) const
{
    if (const QString why = SalvoNameProblem(salvo.name); !why.isEmpty())
        return why;
    if (const QString why = SalvoRoutesProblem(salvo.routes); !why.isEmpty())
        return why;
    const int other = indexOf(salvo.name);
    if (other >= 0 && (replacing.isEmpty() || other != indexOf(replacing)))
        return QStringLiteral("a salvo named \"%1\" exists").arg(m_salvos[other].name);
    return {};
}

QString Salvos::commit(const QList<Salvo> &next)
{
    if (m_blocked)
        return QStringLiteral("Salvos not saved: the damaged file %1 is kept as it is")
            .arg(m_fileName);
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    if (m_fileName.isEmpty() || !WriteWholeFile(m_fileName, WriteSalvoFile(next)))
        return QStringLiteral("Salvos not saved: %1 cannot be written").arg(m_fileName);
    m_salvos = next;
    emit listChanged();
    return {};
}

QString Salvos::add(const Salvo &salvo)
{
    if (const QString why = problemWith(salvo); !why.isEmpty())
        return QStringLiteral("Salvo not saved: %1").arg(why);
    QList<Salvo> next = m_salvos;
    next << Tidy(salvo);
    return commit(next);
}

QString Salvos::replace(const QString &name, const Salvo &salvo)
{
    const int k = indexOf(name);
    if (k < 0)
        return QStringLiteral("No salvo named \"%1\"").arg(name);
    if (const QString why = problemWith(salvo, name); !why.isEmpty())
        return QStringLiteral("Salvo not saved: %1").arg(why);
    QList<Salvo> next = m_salvos;
    next[k] = Tidy(salvo);
    return commit(next);
}

QString Salvos::remove(const QString &name)
{
    const int k = indexOf(name);
    if (k < 0)
        return QStringLiteral("No salvo named \"%1\"").arg(name);
    QList<Salvo> next = m_salvos;
    next.removeAt(k);
    return commit(next);
}

QString Salvos::replaceAll(const QList<Salvo> &salvos)
{
    QList<Salvo> next;
    QStringList folded;
    for (const Salvo &s : salvos) {
        const Salvo t = Tidy(s);
        QString why = SalvoNameProblem(t.name);
        if (why.isEmpty())
            why = SalvoRoutesProblem(t.routes);
        if (why.isEmpty() && folded.contains(Folded(t.name)))
            why = QStringLiteral("a salvo named \"%1\" exists").arg(t.name);
        if (!why.isEmpty())
            return QStringLiteral("Salvos not saved: %1").arg(why);
        folded << Folded(t.name);
        next << t;
    }
    return commit(next);
}

QString Salvos::merge(const QList<Salvo> &salvos)
{
    QList<Salvo> next = m_salvos;
    for (const Salvo &s : salvos) {
        const int k = indexOf(s.name);
        if (k >= 0)
            next[k] = s;
        else
            next << s;
    }
    return replaceAll(next);
}

QStringList Salvos::replacedBy(const QList<Salvo> &salvos) const
{
    QStringList list;
    for (const Salvo &s : salvos)
        if (const int k = indexOf(s.name); k >= 0 && !list.contains(m_salvos[k].name))
            list << m_salvos[k].name;
    return list;
}

QList<QPair<int, int>> Salvos::changes(const QString &name) const
{
    QList<QPair<int, int>> list;
    const std::optional<Salvo> salvo = find(name);
    if (!salvo)
        return list;
    const MatrixState &s = m_core.state();
    const RouteJournal &journal = m_core.journal();
    for (const auto &[o, i] : salvo->routes) {
        // An output whose last change went unanswered may not hold what the console shows.
        const bool onAir = o < OutputsOf(s) && s.Routes[o].Taken != 0 && s.Routes[o].Input == i &&
                           !journal.unconfirmed(o);
        if (!onAir)
            list << qMakePair(o, i);
    }
    return list;
}

QString Salvos::notFired(const Salvo &salvo, const QString &why) const
{
    return QStringLiteral("Salvo %1 not fired: %2").arg(salvo.name, why);
}

QString Salvos::refusal(const Salvo &salvo) const
{
    Core &core = m_core;
    const MatrixState &s = core.state();
    if (core.gateBusy() || s.Busy != 0)
        return notFired(salvo, QStringLiteral("the switcher is busy"));
    for (const auto &[o, i] : salvo.routes) {
        if (o >= OutputsOf(s))
            return notFired(salvo, QStringLiteral("%1: this switcher has no output %2")
                                       .arg(PairText(o, i))
                                       .arg(o + 1));
        if (i >= InputsOf(s))
            return notFired(
                salvo,
                QStringLiteral("%1: this switcher has no input %2").arg(PairText(o, i)).arg(i + 1));
    }
    // A route already on air is not sent, so its group has nothing to allow.
    for (const auto &[o, i] : changes(salvo.name))
        if (!InputAllowedFor(s, o, i))
            return notFired(
                salvo,
                QStringLiteral("%1: the output's group does not allow it").arg(PairText(o, i)));
    // Its "TAKE 1" would take those too.
    bool pending = s.PresetPreviewPending != 0 || core.undoTake().pending();
    for (int o = 0; o < OutputsOf(s); ++o)
        pending = pending || s.Routes[o].Taken == 0;
    if (pending)
        return notFired(salvo, QStringLiteral("Take or Cancel the pending change first"));
    return {};
}

void Salvos::take(const Salvo &salvo, const QList<QPair<int, int>> &routes)
{
    const RouteJournal::Scope scope(&m_core.journal(), origin(salvo.name));
    m_core.routing().TakeSalvo(routes);
}

QString Salvos::fire(const QString &name)
{
    const std::optional<Salvo> salvo = find(name);
    if (!salvo)
        return QStringLiteral("No salvo named \"%1\"").arg(name);
    if (const QString why = refusal(*salvo); !why.isEmpty())
        return why;
    if (changes(salvo->name).isEmpty())
        return QStringLiteral("Salvo %1: nothing to change").arg(salvo->name);
    QList<int> moves;
    for (const auto &route : changes(salvo->name))
        moves << route.first;
    if (!m_core.commits().mayCommit(
            {QStringLiteral("Salvo %1").arg(salvo->name), moves, true, QStringLiteral("Take")}))
        return notFired(*salvo, QStringLiteral("not confirmed"));
    // A read while the question was up may have moved routes.
    if (const QString why = refusal(*salvo); !why.isEmpty())
        return why;
    const QList<QPair<int, int>> routes = changes(salvo->name);
    if (routes.isEmpty())
        return QStringLiteral("Salvo %1: nothing to change").arg(salvo->name);
    take(*salvo, routes);
    return QStringLiteral("Salvo %1 fired").arg(salvo->name);
}

QString Salvos::fireWithoutAsking(const QString &name)
{
    const std::optional<Salvo> salvo = find(name);
    if (!salvo)
        return QStringLiteral("No salvo named \"%1\"").arg(name);
    if (const QString why = refusal(*salvo); !why.isEmpty())
        return why;
    if (changes(salvo->name).isEmpty())
        return {};
    // Temporary routes made elsewhere that its "TAKE 1" would commit are known only once read.
    m_core.follower().catchUp();
    const QList<QPair<int, int>> routes = changes(salvo->name);
    if (routes.isEmpty())
        return {};
    QList<int> moves;
    for (const auto &route : routes)
        moves << route.first;
    if (const QString why = m_core.commits().refusal(
            {QStringLiteral("Salvo %1").arg(salvo->name), moves, true, QStringLiteral("Take")});
        !why.isEmpty())
        return notFired(*salvo, why);
    take(*salvo, routes);
    return {};
}

} // namespace kv
