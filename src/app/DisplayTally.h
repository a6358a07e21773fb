#pragma once
// Display tally as the window shows it: Tools > Display Tally..., its remembered choices, the
// destinations the command line adds for one run, and the core's changes that reach the
// sender.

#include "config/TallyChoices.h"

#include <QObject>

class QAction;

namespace kv {

class TallyDialog;
class TallySender;
class TMatrixForm;

class DisplayTally : public QObject {
    Q_OBJECT
public:
    // Sends at once when the saved choices say so.
    DisplayTally(TMatrixForm &form, QAction &menuItem);
    ~DisplayTally() override;

    TallySender &sender() { return *m_sender; }
    // Sends to these too for this run, whatever the settings say; they are not saved.
    void addForThisRun(const QList<TallyDestination> &list);
    TallyDialog *dialog() const { return m_dialog; }

private:
    void openDialog();
    void showStates();

    TMatrixForm &m_form;
    TallySender *m_sender;
    TallyDialog *m_dialog = nullptr; // made when first opened
};

} // namespace kv
