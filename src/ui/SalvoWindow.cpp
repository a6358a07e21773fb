#include "ui/SalvoWindow.h"

#include "config/SafeWrite.h"
#include "config/SalvoFile.h"
#include "control/Salvos.h"
#include "ui/Dialogs.h"
#include "ui/SalvoRoutesModel.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kv {

namespace {

QPushButton *Button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

SalvoWindow::SalvoWindow(Salvos &salvos, const MatrixState &state, QWidget *parent)
    : QWidget(parent, Qt::Window), m_salvos(salvos), m_state(state),
      m_names(new QStringListModel(this)), m_routes(new SalvoRoutesModel(this))
{
    setObjectName(QStringLiteral("Salvos1"));
    setWindowTitle(QStringLiteral("Salvos"));
    auto *layout = new QHBoxLayout(this);
    buildList();
    buildEditor();
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Salvos (Ctrl+Shift+1 to 9 fire the first nine)")));
    left->addWidget(SalvoList);
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {SalvoNewButton, SalvoEditButton, SalvoDeleteButton})
        row->addWidget(b);
    left->addLayout(row);
    row = new QHBoxLayout;
    row->addWidget(SalvoImportButton);
    row->addWidget(SalvoExportButton);
    left->addLayout(row);
    auto *middle = new QVBoxLayout;
    middle->addWidget(SalvoChangesLabel);
    middle->addWidget(SalvoRoutesTable);
    middle->addWidget(SalvoFireButton);
    middle->addWidget(SalvoStatusLabel);
    middle->addWidget(SalvoProblemLabel);
    layout->addLayout(left, 2);
    layout->addLayout(middle, 3);
    layout->addWidget(SalvoEditBox, 3);

    connect(&m_salvos, &Salvos::listChanged, this, &SalvoWindow::listChanged);
    connect(&m_salvos, &Salvos::problemChanged, this, [this](const QString &text) {
        SalvoProblemLabel->setText(text);
        SalvoProblemLabel->setVisible(!text.isEmpty());
    });
    SalvoProblemLabel->setText(m_salvos.problem());
    SalvoProblemLabel->setVisible(!m_salvos.problem().isEmpty());
    listChanged();
    endEdit();
}

void SalvoWindow::buildList()
{
    SalvoList = new QListView(this);
    SalvoList->setObjectName(QStringLiteral("SalvoList"));
    SalvoList->setModel(m_names);
    SalvoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SalvoList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(SalvoList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SalvoWindow::selectionChanged);

    SalvoRoutesTable = new QTableView(this);
    SalvoRoutesTable->setObjectName(QStringLiteral("SalvoRoutesTable"));
    SalvoRoutesTable->setModel(m_routes);
    SalvoRoutesTable->setSelectionMode(QAbstractItemView::NoSelection);
    SalvoRoutesTable->verticalHeader()->hide();
    SalvoRoutesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    SalvoChangesLabel = new QLabel(this);
    SalvoChangesLabel->setObjectName(QStringLiteral("SalvoChangesLabel"));
    SalvoStatusLabel = new QLabel(this);
    SalvoStatusLabel->setObjectName(QStringLiteral("SalvoStatusLabel"));
    SalvoStatusLabel->setWordWrap(true);
    SalvoProblemLabel = new QLabel(this);
    SalvoProblemLabel->setObjectName(QStringLiteral("SalvoProblemLabel"));
    SalvoProblemLabel->setWordWrap(true);
    SalvoProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));

    SalvoNewButton = Button("SalvoNewButton", QStringLiteral("New"), this);
    SalvoEditButton = Button("SalvoEditButton", QStringLiteral("Edit"), this);
    SalvoEditButton->setToolTip(QStringLiteral("Rename or change the selected salvo"));
    SalvoDeleteButton = Button("SalvoDeleteButton", QStringLiteral("Delete"), this);
    SalvoFireButton = Button("SalvoFireButton", QStringLiteral("Fire"), this);
    SalvoImportButton = Button("SalvoImportButton", QStringLiteral("Import..."), this);
    SalvoExportButton = Button("SalvoExportButton", QStringLiteral("Export..."), this);
    connect(SalvoNewButton, &QPushButton::clicked, this, [this] { startEdit(true); });
    connect(SalvoEditButton, &QPushButton::clicked, this, [this] { startEdit(false); });
    connect(SalvoDeleteButton, &QPushButton::clicked, this, &SalvoWindow::deleteSelected);
    connect(SalvoFireButton, &QPushButton::clicked, this, [this] {
        if (!selectedName().isEmpty())
            emit fireRequested(selectedName());
    });
    connect(SalvoImportButton, &QPushButton::clicked, this, &SalvoWindow::importFile);
    connect(SalvoExportButton, &QPushButton::clicked, this, &SalvoWindow::exportAll);
}

void SalvoWindow::buildEditor()
{
    SalvoEditBox = new QGroupBox(this);
    SalvoEditBox->setObjectName(QStringLiteral("SalvoEditBox"));
    auto *grid = new QGridLayout(SalvoEditBox);
    grid->addWidget(new QLabel(QStringLiteral("Name")), 0, 0);
    SalvoNameEdit = new QLineEdit(SalvoEditBox);
    SalvoNameEdit->setObjectName(QStringLiteral("SalvoNameEdit"));
    SalvoNameEdit->setMaxLength(kSalvoNameMax);
    grid->addWidget(SalvoNameEdit, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Tick the outputs it routes:")), 1, 0, 1, 4);
    for (int o = 0; o < kMaxPorts; ++o) {
        SalvoOutputCheck[o] = new QCheckBox(QStringLiteral("Output %1").arg(o + 1), SalvoEditBox);
        SalvoOutputCheck[o]->setObjectName(QStringLiteral("SalvoOutputCheck%1").arg(o + 1));
        SalvoInputSpin[o] = new QSpinBox(SalvoEditBox);
        SalvoInputSpin[o]->setObjectName(QStringLiteral("SalvoInputSpin%1").arg(o + 1));
        SalvoInputSpin[o]->setRange(1, kSalvoMaxPort);
        SalvoInputSpin[o]->setPrefix(QStringLiteral("input "));
        const int row = 2 + o % 8, column = o / 8 * 2;
        grid->addWidget(SalvoOutputCheck[o], row, column);
        grid->addWidget(SalvoInputSpin[o], row, column + 1);
        // Entering an input means the output is in the salvo.
        connect(SalvoInputSpin[o], &QSpinBox::valueChanged, SalvoOutputCheck[o],
                [box = SalvoOutputCheck[o]] { box->setChecked(true); });
    }
    SalvoCurrentRoutesButton = Button(
        "SalvoCurrentRoutesButton", QStringLiteral("Ticked outputs: current routes"), SalvoEditBox);
    SalvoSaveButton = Button("SalvoSaveButton", QStringLiteral("Save"), SalvoEditBox);
    SalvoCancelButton = Button("SalvoCancelButton", QStringLiteral("Cancel"), SalvoEditBox);
    grid->addWidget(SalvoCurrentRoutesButton, 10, 0, 1, 4);
    grid->addWidget(SalvoSaveButton, 11, 2);
    grid->addWidget(SalvoCancelButton, 11, 3);
    connect(SalvoCurrentRoutesButton, &QPushButton::clicked, this, &SalvoWindow::takeCurrentRoutes);
    connect(SalvoSaveButton, &QPushButton::clicked, this, &SalvoWindow::saveEdit);
    connect(SalvoCancelButton, &QPushButton::clicked, this, &SalvoWindow::endEdit);
}

QString SalvoWindow::selectedName() const
{
    const QModelIndex at = SalvoList->currentIndex();
    return at.isValid() ? at.data().toString() : QString();
}

void SalvoWindow::select(const QString &name)
{
    const int row = int(m_names->stringList().indexOf(name));
    SalvoList->setCurrentIndex(row < 0 ? QModelIndex() : m_names->index(row));
    selectionChanged();
}

void SalvoWindow::showStatus(const QString &text) { SalvoStatusLabel->setText(text); }

void SalvoWindow::listChanged()
{
    const QString keep = selectedName();
    const QStringList names = m_salvos.names();
    m_names->setStringList(names);
    select(names.contains(keep) ? keep : names.value(0));
}

void SalvoWindow::selectionChanged()
{
    const bool any = !selectedName().isEmpty();
    SalvoEditButton->setEnabled(any);
    SalvoDeleteButton->setEnabled(any);
    SalvoFireButton->setEnabled(any);
    refresh();
}

int SalvoWindow::currentInput(int output) const
{
    if (output < 0 || output >= OutputsOf(m_state))
        return -1;
    const int input = OnAirInput(m_state, output);
    return input >= 0 && input < InputsOf(m_state) ? input : -1;
}

void SalvoWindow::refresh()
{
    const std::optional<Salvo> salvo = m_salvos.find(selectedName());
    QList<SalvoRoutesModel::Row> rows;
    int changing = 0;
    if (salvo) {
        const QList<QPair<int, int>> changes = m_salvos.changes(salvo->name);
        for (const auto &[o, i] : salvo->routes) {
            const bool changes_ = changes.contains(qMakePair(o, i));
            changing += changes_ ? 1 : 0;
            rows.append({o, i, currentInput(o), changes_});
        }
    }
    m_routes->setRows(rows);
    if (!salvo)
        SalvoChangesLabel->setText(QStringLiteral("No salvo selected"));
    else if (changing == 0)
        SalvoChangesLabel->setText(QStringLiteral("%1: all on air now").arg(salvo->name));
    else
        SalvoChangesLabel->setText(QStringLiteral("%1: firing changes %2 of %3 output(s)")
                                       .arg(salvo->name)
                                       .arg(changing)
                                       .arg(salvo->routes.size()));
}

void SalvoWindow::startEdit(bool fresh)
{
    const std::optional<Salvo> salvo = fresh ? std::nullopt : m_salvos.find(selectedName());
    if (!fresh && !salvo)
        return;
    m_editing = salvo ? salvo->name : QString();
    SalvoEditBox->setTitle(salvo ? QStringLiteral("Edit %1").arg(salvo->name)
                                 : QStringLiteral("New salvo"));
    SalvoNameEdit->setText(m_editing);
    for (int o = 0; o < kMaxPorts; ++o) {
        int input = currentInput(o);
        bool ticked = false;
        if (salvo)
            for (const auto &[so, si] : salvo->routes)
                if (so == o) {
                    input = si;
                    ticked = true;
                }
        SalvoInputSpin[o]->blockSignals(true);
        SalvoInputSpin[o]->setValue(input < 0 ? 1 : input + 1);
        SalvoInputSpin[o]->blockSignals(false);
        SalvoOutputCheck[o]->setChecked(ticked);
    }
    SalvoEditBox->setEnabled(true);
    SalvoEditBox->show();
    SalvoNameEdit->setFocus();
}

void SalvoWindow::takeCurrentRoutes()
{
    for (int o = 0; o < kMaxPorts; ++o) {
        const int input = currentInput(o);
        if (!SalvoOutputCheck[o]->isChecked() || input < 0)
            continue;
        SalvoInputSpin[o]->setValue(input + 1);
    }
}

void SalvoWindow::saveEdit()
{
    Salvo salvo{SalvoNameEdit->text(), {}};
    for (int o = 0; o < kMaxPorts; ++o)
        if (SalvoOutputCheck[o]->isChecked())
            salvo.routes.append({o, SalvoInputSpin[o]->value() - 1});
    const QString why =
        m_editing.isEmpty() ? m_salvos.add(salvo) : m_salvos.replace(m_editing, salvo);
    if (!why.isEmpty()) {
        Dialogs::instance().plain(this, why + QLatin1Char('.'));
        return;
    }
    endEdit();
    select(salvo.name.trimmed());
    showStatus(QStringLiteral("Salvo %1 saved").arg(salvo.name.trimmed()));
}

void SalvoWindow::endEdit()
{
    m_editing.clear();
    SalvoEditBox->setTitle(QStringLiteral("New or Edit opens a salvo here"));
    SalvoNameEdit->clear();
    for (QCheckBox *box : SalvoOutputCheck)
        box->setChecked(false);
    SalvoEditBox->setEnabled(false);
}

void SalvoWindow::deleteSelected()
{
    const QString name = selectedName();
    if (name.isEmpty() ||
        !Dialogs::instance().yesNo(this, kAppTitle, QStringLiteral("Delete salvo %1?").arg(name)))
        return;
    if (const QString why = m_salvos.remove(name); !why.isEmpty()) {
        Dialogs::instance().plain(this, why + QLatin1Char('.'));
        return;
    }
    if (m_editing.compare(name, Qt::CaseInsensitive) == 0)
        endEdit();
    showStatus(QStringLiteral("Salvo %1 deleted").arg(name));
}

void SalvoWindow::exportAll()
{
    const QString file = Dialogs::instance().saveSalvoFileName(this);
    if (file.isEmpty())
        return;
    if (!WriteWholeFile(file, WriteSalvoFile(m_salvos.all()))) {
        Dialogs::instance().plain(this,
                                  QStringLiteral("Unable to write the salvo file %1.").arg(file));
        return;
    }
    showStatus(QStringLiteral("Salvos exported: %1").arg(m_salvos.all().size()));
}

void SalvoWindow::importFile()
{
    const QString name = Dialogs::instance().openSalvoFileName(this);
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::instance().plain(
            this, QStringLiteral("Unable to read the salvo file: %1").arg(file.errorString()));
        return;
    }
    const QByteArray bytes = file.read(kSalvoFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        Dialogs::instance().plain(
            this, QStringLiteral("Unable to read the salvo file: %1").arg(file.errorString()));
        return;
    }
    if (bytes.size() > kSalvoFileMaxBytes) {
        Dialogs::instance().plain(
            this, QStringLiteral("Salvos not imported: the file is larger than 4 MiB."));
        return;
    }
    const SalvoFileResult result = ReadSalvoFile(bytes);
    if (!result.ok()) {
        Dialogs::instance().plain(this, QStringLiteral("Salvos not imported: line %1: %2.")
                                            .arg(result.badLine)
                                            .arg(result.reason));
        return;
    }
    if (const QStringList replaced = m_salvos.replacedBy(result.salvos);
        !replaced.isEmpty() &&
        !Dialogs::instance().yesNo(this, kAppTitle,
                                   QStringLiteral("The file replaces salvo(s) %1. Import it?")
                                       .arg(replaced.join(QStringLiteral(", ")))))
        return;
    if (const QString why = m_salvos.merge(result.salvos); !why.isEmpty()) {
        Dialogs::instance().plain(this, why + QLatin1Char('.'));
        return;
    }
    showStatus(QStringLiteral("Salvos imported: %1").arg(result.salvos.size()));
}

} // namespace kv
