#pragma once
// Named salvos: a set of routes on some outputs, kept by the console (the switcher knows
// nothing of them) and taken at once. Firing is one more front end of the commit path: the
// routes that would change go out as temporary routes and one "TAKE 1", weighed first
// against the model, the groups, work pending at this console, and the holds.

#include "config/SalvoFile.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace kv {

class Core;

class Salvos : public QObject {
    Q_OBJECT
public:
    explicit Salvos(Core &core, QObject *parent = nullptr);

    // Takes up the salvos kept in fileName. A file that cannot be read is set aside beside
    // it, so that the next save loses nothing; problem() says what happened.
    void load(const QString &fileName);
    QString fileName() const { return m_fileName; }
    QString problem() const { return m_problem; }

    // In the window's order: the order they were made or imported in.
    QStringList names() const;
    QList<Salvo> all() const { return m_salvos; }
    // Found by name, case regardless.
    std::optional<Salvo> find(const QString &name) const;

    // Each edit is saved whole before it counts: empty when done, else why not, and nothing
    // changed. Names are trimmed; routes are kept in output order.
    QString add(const Salvo &salvo);
    QString replace(const QString &name, const Salvo &salvo); // renames and edits
    QString remove(const QString &name);
    QString replaceAll(const QList<Salvo> &salvos);
    // An import: the salvos join the list, each replacing the one of its name.
    QString merge(const QList<Salvo> &salvos);
    // The names of those kept here that merging these would replace.
    QStringList replacedBy(const QList<Salvo> &salvos) const;
    // Why this salvo could not be stored in place of `replacing` (empty: a new one).
    QString problemWith(const Salvo &salvo, const QString &replacing = {}) const;

    // The salvo's routes that are not on air now, as firing would send them.
    QList<QPair<int, int>> changes(const QString &name) const;

    // Fires the salvo, asking where a preset's Confirm asks; run it under Core::act with
    // origin(). What to tell the operator, fired or not.
    QString fire(const QString &name);
    // For front ends where nobody can be asked, under the caller's Core::act: a protect or
    // a lock refuses instead of asking. Empty when it was fired or nothing needed to change,
    // else the reason, in the words fire() uses.
    QString fireWithoutAsking(const QString &name);

    // The route log's origin of a salvo's changes.
    static QString origin(const QString &name) { return QStringLiteral("salvo ") + name; }

signals:
    void listChanged();
    void problemChanged(const QString &text);

private:
    QString commit(const QList<Salvo> &next);
    int indexOf(const QString &name) const;
    // Why the salvo may not go now, before the holds are weighed; empty when it may.
    QString refusal(const Salvo &salvo) const;
    QString notFired(const Salvo &salvo, const QString &why) const;
    void take(const Salvo &salvo, const QList<QPair<int, int>> &routes);

    Core &m_core;
    QString m_fileName;
    QString m_problem;
    bool m_blocked = false; // a damaged file could not be set aside: never overwrite it
    QList<Salvo> m_salvos;
};

} // namespace kv
