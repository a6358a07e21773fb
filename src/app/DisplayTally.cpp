#include "app/DisplayTally.h"

#include "app/MatrixForm.h"
#include "config/Settings.h"
#include "control/Core.h"
#include "control/FollowSwitcher.h"
#include "control/Holds.h"
#include "control/Labels.h"
#include "control/StatusRead.h"
#include "link/CommandChannel.h"
#include "tally/TallySender.h"
#include "ui/TallyDialog.h"

#include <QAction>
#include <QSettings>

namespace kv {

DisplayTally::DisplayTally(TMatrixForm &form, QAction &menuItem)
    : QObject(&form), m_form(form),
      m_sender(new TallySender(form.core().remote(), form.timeouts().TallyRefreshMs,
                               form.timeouts().TallyRetryMs, this))
{
    connect(&menuItem, &QAction::triggered, this, [this] { openDialog(); });
    connect(m_sender, &TallySender::statesChanged, this, [this] { showStates(); });

    // Whatever changed a route, a label, a protect or a lock, and whoever changed it.
    Core &core = form.core();
    const auto changed = [this] { m_sender->changed(); };
    connect(&core, &Core::changed, m_sender, changed);
    connect(&core.channel(), &CommandChannel::exchangeEnded, m_sender, changed);
    // Every route the switcher answered for, as the route log records it.
    connect(&core.journal(), &RouteJournal::changeRecorded, m_sender, changed);
    connect(&core.labels(), &Labels::applied, m_sender, changed);
    connect(&core.holds(), &Holds::locksChanged, m_sender, changed);
    connect(&core.holds().protects(), &ProtectedOutputs::changed, m_sender, changed);
    connect(&core.follower(), &FollowSwitcher::routesChangedAtSwitcher, m_sender, changed);
    connect(&core.follower(), &FollowSwitcher::routesCorrected, m_sender, changed);
    connect(&core.statusRead(), &StatusRead::routesRead, m_sender, &TallySender::sendAll);

    QSettings s = ConsoleSettings();
    m_sender->setDestinations(ReadTallyDestinations(s));
    m_sender->setEnabled(ReadSetting(s, settings::TallyEnabled));
}

DisplayTally::~DisplayTally()
{
    // Its sockets go before the core it reads.
    delete m_sender;
}

void DisplayTally::addForThisRun(const QList<TallyDestination> &list)
{
    QList<TallyDestination> all = m_sender->destinations();
    for (TallyDestination d : list) {
        d.thisRunOnly = true;
        all << d;
    }
    m_sender->setDestinations(all);
    m_sender->setEnabled(true);
}

void DisplayTally::showStates()
{
    if (!m_dialog)
        return;
    QStringList states;
    for (int i = 0; i < m_sender->destinations().size(); ++i)
        states << m_sender->stateText(i);
    // Only while the rows are the sender's: edits not applied yet keep their rows.
    if (m_dialog->destinations() == m_sender->destinations())
        m_dialog->setStates(states);
}

void DisplayTally::openDialog()
{
    if (!m_dialog) {
        m_dialog = new TallyDialog(&m_form);
        connect(m_dialog, &TallyDialog::applyRequested, this, [this] {
            QSettings s = ConsoleSettings();
            WriteTallyDestinations(s, m_dialog->destinations());
            WriteSetting(s, settings::TallyEnabled, m_dialog->enabledChoice());
            m_sender->setDestinations(m_dialog->destinations());
            m_sender->setEnabled(m_dialog->enabledChoice());
        });
    }
    m_dialog->setChoices(m_sender->enabled(), m_sender->destinations());
    showStates();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace kv
