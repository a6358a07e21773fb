#include "ui/TallyDialog.h"

#include "ui/TallyDestinationModel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kv {

namespace {
template <class T> T *Named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TallyDialog::TallyDialog(QWidget *parent)
    : QDialog(parent),
      m_enabled(Named(new QCheckBox(QStringLiteral("Send display tally")), "TallyEnabledCheckBox")),
      m_table(Named(new QTableView, "TallyDestinationTable")),
      m_model(new TallyDestinationModel(this)),
      m_add(Named(new QPushButton(QStringLiteral("Add")), "TallyAddButton")),
      m_remove(Named(new QPushButton(QStringLiteral("Remove")), "TallyRemoveButton"))
{
    setObjectName(QStringLiteral("DisplayTallyDialog"));
    setWindowTitle(QStringLiteral("Display Tally"));

    auto *help = Named(new QLabel(QStringLiteral(
                           "The display under output n shows the label of the input on air "
                           "there, at index n + offset. Protected: tally 1 (5.0: left lamp "
                           "red). Locked by a remote client: tally 2 (5.0: right lamp amber).")),
                       "TallyHelpLabel");
    help->setWordWrap(true);

    m_table->setModel(m_model);
    m_table->setItemDelegate(new TallyDestinationDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(TallyDestinationModel::Address, 130);
    m_table->setColumnWidth(TallyDestinationModel::Port, 60);
    m_table->setColumnWidth(TallyDestinationModel::Protocol, 75);
    m_table->setColumnWidth(TallyDestinationModel::Screen, 55);
    m_table->setColumnWidth(TallyDestinationModel::Offset, 55);
    m_table->setMinimumSize(620, 200);

    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(m_add);
    rowButtons->addWidget(m_remove);
    rowButtons->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("TallyOkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("TallyCancelButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_enabled);
    layout->addWidget(help);
    layout->addWidget(m_table);
    layout->addLayout(rowButtons);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        emit applyRequested();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_model->addRow())
            m_table->selectRow(m_model->rowCount() - 1);
        updateButtons();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            m_model->removeRow(rows.first().row());
        updateButtons();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TallyDialog::updateButtons);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TallyDialog::updateButtons);
    updateButtons();
}

void TallyDialog::setChoices(bool enabled, const QList<TallyDestination> &list)
{
    m_enabled->setChecked(enabled);
    m_model->setDestinations(list);
}

bool TallyDialog::enabledChoice() const { return m_enabled->isChecked(); }

QList<TallyDestination> TallyDialog::destinations() const { return m_model->destinations(); }

void TallyDialog::setStates(const QStringList &states) { m_model->setStates(states); }

void TallyDialog::updateButtons()
{
    m_add->setEnabled(m_model->rowCount() < kMaxTallyDestinations);
    m_remove->setEnabled(m_table->selectionModel()->hasSelection());
}

} // namespace kv
