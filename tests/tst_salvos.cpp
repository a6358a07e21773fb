// Named salvos against kvemu over the pty: what a salvo sends, what holds it back, its file,
// its CSV and its keys. Outputs 1 to 3 start on inputs 4 to 6; "NEWS" keeps output 1 on 4
// and moves 2 to 7 and 3 to 8.

#include "HubClient.h"
#include "RouteTestSteps.h"
#include "TestFiles.h"

#include "config/SalvoFile.h"
#include "control/Holds.h"
#include "control/Salvos.h"
#include "remote/RemoteServer.h"
#include "ui/SalvoRoutesModel.h"
#include "ui/SalvoWindow.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QListView>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace kv;
using namespace kv::test;

namespace {

const Salvo kNews{"NEWS", {{0, 3}, {1, 6}, {2, 7}}};
const QStringList kNewsWire{"RTEMP 2 7", "RTEMP 3 8", "TAKE 1"};

// A console that has read the switcher, with outputs 1 to 3 taken on inputs 4 to 6 and the
// salvos given; the wire is empty.
std::unique_ptr<ConsoleFixture> Ready(const QList<Salvo> &salvos = {kNews}, int model = 11,
                                      const QString &link = "pty")
{
    auto f = Connected(link, EmuProcess::Options().withModel(model));
    if (!f->error().isEmpty())
        return f;
    f->readAll();
    if (!Operate(*f, "o1 i4 o2 i5 o3 i6 T"))
        qWarning("routes not set");
    for (const Salvo &s : salvos)
        if (const QString why = f->form().core().salvos().add(s); !why.isEmpty())
            qWarning("%s", qPrintable(why));
    f->dialogs.clear();
    f->clearWire();
    return f;
}

SalvoWindow *OpenWindow(ConsoleFixture &f)
{
    f.click("Salvos1");
    return f.form().findChild<SalvoWindow *>("Salvos1");
}

QStringList SalvoJournal()
{
    QStringList lines;
    for (const QString &line : JournalLines(DefaultRouteLogFolder()))
        if (line.endsWith(",salvo NEWS"))
            lines << line;
    return lines;
}

void KeyFire(QWidget *w, int n)
{
    QTest::keyClick(w, Qt::Key(Qt::Key_0 + n), Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

class TestSalvos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firesOnlyWhatChanges();
    void unansweredRouteSentAgain();
    void heldBack_data();
    void heldBack();
    void madeFromTickedRoutes();
    void fileWrittenWhole();
    void damagedFileReported();
    void csvRoundTrip();
    void keyboard();
    void screenshot();
};

void TestSalvos::init()
{
    FreshRouteLogFolder();
    QFile::remove(DefaultSalvoFile());
    for (const QString &aside : QDir(QFileInfo(DefaultSalvoFile()).absolutePath())
                                    .entryList({"salvos-damaged-*"}, QDir::Files))
        QFile::remove(QFileInfo(DefaultSalvoFile()).absoluteDir().filePath(aside));
}

// Only the outputs not already right are routed, then one take; the log names the salvo, a
// remote client hears one routing block, and firing again sends nothing.
void TestSalvos::firesOnlyWhatChanges()
{
    auto f = Ready();
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    f->form().remoteServer()->listen(QHostAddress::LocalHost, 0);
    HubClient client;
    QVERIFY(client.connectTo(f->form().remoteServer()->port()));

    SalvoWindow *w = OpenWindow(*f);
    QVERIFY(w);
    w->select("NEWS");
    auto *model = qobject_cast<SalvoRoutesModel *>(w->SalvoRoutesTable->model());
    QCOMPARE(model->rows().size(), 3);
    QCOMPARE(model->rows()[0].changes, false); // greyed: output 1 is on input 4 already
    QCOMPARE(model->rows()[1].changes, true);
    QCOMPARE(f->text("SalvoChangesLabel"), "NEWS: firing changes 2 of 3 output(s)");

    QVERIFY(f->click("SalvoFireButton"));
    QCOMPARE(f->commands(), kNewsWire);
    QVERIFY(f->dialogs.boxes.isEmpty());
    QCOMPARE(StatusText(*f), "Salvo NEWS fired");
    QCOMPARE(f->emuState("routes").section(',', 0, 2), "4,7,8");
    QCOMPARE(f->text("VideoLabel2"), "7");
    QCOMPARE(SalvoJournal(), (QStringList{"2,5,7,taken,salvo NEWS", "3,6,8,taken,salvo NEWS"}));
    QCOMPARE(client.next(1), QByteArray("VIDEO OUTPUT ROUTING:\n1 6\n2 7\n\n"));
    QVERIFY(client.quiet());
    QCOMPARE(f->text("SalvoChangesLabel"), "NEWS: all on air now");

    f->clearWire();
    QVERIFY(f->click("SalvoFireButton"));
    QCOMPARE(f->commands(), QStringList());
    QCOMPARE(StatusText(*f), "Salvo NEWS: nothing to change");
    QVERIFY(client.quiet());

    // Undo Last Take puts back what the salvo moved.
    QVERIFY(Operate(*f, "Z T"));
    QCOMPARE(f->commands(), (QStringList{"RTEMP 2 5", "RTEMP 3 6", "TAKE 1"}));
}

// An output whose last route went unanswered may not hold what the console shows: the salvo
// sends its route again rather than take it as on air.
void TestSalvos::unansweredRouteSentAgain()
{
    // Over TCP an unanswered take leaves the link up.
    auto f = Ready({kNews}, 11, "tcp");
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    QCOMPARE(f->emu().sendControl("fault silence:TAKE@1"), "ok");
    QVERIFY(Operate(*f, "o2 i7 T"));
    QCOMPARE(f->emu().sendControl("clear-faults"), "ok");
    QCOMPARE(f->text("VideoLabel2"), "7");
    QVERIFY(f->form().core().journal().unconfirmed(1));
    f->clearWire();
    f->dialogs.clear();
    QString said;
    Core &core = f->form().core();
    core.act(Salvos::origin("NEWS"), [&] { said = core.salvos().fireWithoutAsking("NEWS"); });
    QCOMPARE(said, QString());
    QCOMPARE(f->commands(), kNewsWire);
    QCOMPARE(f->emuState("routes").section(',', 0, 2), "4,7,8");
}

// Each hold or rule, fired from the window (which may ask) and by a front end nobody is at
// (which is told why not). Nothing is sent unless the operator says Yes.
void TestSalvos::heldBack_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("salvo");
    QTest::addColumn<QString>("answer");   // to the window's question; "" none asked
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("status");   // after the window's fire
    QTest::addColumn<QString>("unasked");  // fireWithoutAsking's answer
    QTest::addColumn<QStringList>("wire"); // after the window's fire

    const QString protect = "Salvo NEWS would change protected output(s) 2. Take it anyway?";
    const QString lock = "Salvo NEWS would change output(s) 3 locked by remote client "
                         "127.0.0.1:50000. Force the lock(s) free?";
    const QString pending = "Salvo NEWS not fired: Take or Cancel the pending change first";
    QTest::newRow("protect, No") << "protect 2" << 11 << "NEWS" << "No" << protect
                                 << "Salvo NEWS not fired: not confirmed"
                                 << "Salvo NEWS not fired: output(s) 2 protected" << QStringList();
    QTest::newRow("protect, Yes") << "protect 2" << 11 << "NEWS" << "Yes" << protect
                                  << "Salvo NEWS fired"
                                  << "Salvo NEWS not fired: output(s) 2 protected" << kNewsWire;
    QTest::newRow("lock, No")
        << "lock 3" << 11 << "NEWS" << "No" << lock << "Salvo NEWS not fired: not confirmed"
        << "Salvo NEWS not fired: output(s) 3 locked by remote client 127.0.0.1:50000"
        << QStringList();
    const QString group = "Salvo NEWS not fired: output 2 to input 7: the output's group does "
                          "not allow it";
    QTest::newRow("group") << "group 2" << 11 << "NEWS" << "" << "" << group << group
                           << QStringList();
    QTest::newRow("pending routes") << "o5 i2" << 11 << "NEWS" << "" << "" << pending << pending
                                    << QStringList();
    QTest::newRow("preset preview") << "S p1 R p1" << 11 << "NEWS" << "" << "" << pending
                                    << pending << QStringList();
    QTest::newRow("undo shown") << "Z" << 11 << "NEWS" << "" << "" << pending << pending
                                << QStringList();
    const QString small = "Salvo WIDE not fired: output 12 to input 1: this switcher has no "
                          "output 12";
    QTest::newRow("model too small") << "" << 10 << "WIDE" << "" << "" << small << small
                                     << QStringList();
}

void TestSalvos::heldBack()
{
    QFETCH(QString, setup);
    QFETCH(int, model);
    QFETCH(QString, salvo);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(QString, status);
    QFETCH(QString, unasked);
    QFETCH(QStringList, wire);

    auto f = Ready({kNews, Salvo{"WIDE", {{1, 2}, {11, 0}}}}, model);
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    Core &core = f->form().core();
    if (setup == "protect 2") {
        core.holds().protects().setProtected(1, true);
    } else if (setup == "lock 3") {
        QVERIFY(core.holds().applyLocks({{2, u'O'}}, "127.0.0.1:50000"));
    } else if (setup == "group 2") {
        // Group 1: output 2 with inputs 3 and 4. Output 1, in no group, may not take input 4
        // any more, but the salvo leaves it where it is.
        GroupTable &g = f->state().Groups;
        g.GroupMemberCount[0] = 3;
        g.GroupOutputCount[0] = 1;
        g.GroupInputCount[0] = 2;
        g.OutputGroup[1] = 0;
        g.GroupInputs[0][2] = g.GroupInputs[0][3] = 0;
    } else if (!setup.isEmpty()) {
        QVERIFY(Operate(*f, setup));
    }
    f->clearWire();
    f->dialogs.clear();

    QString said;
    core.act(Salvos::origin(salvo), [&] { said = core.salvos().fireWithoutAsking(salvo); });
    QCOMPARE(said, unasked);
    QCOMPARE(f->commands(), QStringList());
    QVERIFY(f->dialogs.boxes.isEmpty());

    SalvoWindow *w = OpenWindow(*f);
    QVERIFY(w);
    w->select(salvo);
    if (answer == "Yes")
        f->dialogs.answer(Dialogs::Answer::Yes);
    QVERIFY(f->click("SalvoFireButton"));
    QCOMPARE(f->dialogs.texts(), question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(StatusText(*f), status);
    QCOMPARE(f->text("SalvoStatusLabel"), status);
    QCOMPARE(f->commands(), wire);
}

// A new salvo from the current routes of the ticked outputs, with one input entered by hand;
// a name already taken (in any case) is refused and keeps the editor open.
void TestSalvos::madeFromTickedRoutes()
{
    auto f = Ready({});
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    SalvoWindow *w = OpenWindow(*f);
    QVERIFY(w);
    QSignalSpy listChanged(&f->form().core().salvos(), &Salvos::listChanged);
    QVERIFY(!f->isEnabled("SalvoFireButton"));
    QVERIFY(f->click("SalvoNewButton"));
    w->SalvoNameEdit->setText("  STUDIO B LIVE ");
    w->SalvoOutputCheck[0]->setChecked(true);
    w->SalvoOutputCheck[2]->setChecked(true);
    QVERIFY(f->click("SalvoCurrentRoutesButton"));
    w->SalvoInputSpin[4]->setValue(9); // entering an input ticks its output
    QVERIFY(w->SalvoOutputCheck[4]->isChecked());
    QVERIFY(f->click("SalvoSaveButton"));
    QVERIFY(f->dialogs.boxes.isEmpty());
    const std::optional<Salvo> made = f->form().core().salvos().find("studio b live");
    QVERIFY(made);
    QCOMPARE(made->name, "STUDIO B LIVE");
    QCOMPARE(made->routes, (QList<QPair<int, int>>{{0, 3}, {2, 5}, {4, 8}}));
    QCOMPARE(w->selectedName(), "STUDIO B LIVE");
    QCOMPARE(listChanged.count(), 1);

    QVERIFY(f->click("SalvoNewButton"));
    w->SalvoNameEdit->setText("studio b LIVE");
    w->SalvoOutputCheck[1]->setChecked(true);
    QVERIFY(f->click("SalvoSaveButton"));
    QCOMPARE(f->dialogs.texts(),
             QStringList{"Salvo not saved: a salvo named \"STUDIO B LIVE\" exists."});
    QVERIFY(w->SalvoEditBox->isEnabled());
    QCOMPARE(f->form().core().salvos().names(), QStringList{"STUDIO B LIVE"});
    QCOMPARE(listChanged.count(), 1);

    // Rename through Edit; Delete asks first.
    QVERIFY(f->click("SalvoCancelButton"));
    QVERIFY(f->click("SalvoEditButton"));
    w->SalvoNameEdit->setText("B LIVE");
    QVERIFY(f->click("SalvoSaveButton"));
    QCOMPARE(f->form().core().salvos().names(), QStringList{"B LIVE"});
    f->dialogs.clear();
    QVERIFY(f->click("SalvoDeleteButton"));
    QCOMPARE(f->dialogs.texts(), QStringList{"Delete salvo B LIVE?"});
    QCOMPARE(f->form().core().salvos().names(), QStringList{"B LIVE"});
    f->dialogs.answer(Dialogs::Answer::Yes);
    QVERIFY(f->click("SalvoDeleteButton"));
    QCOMPARE(f->form().core().salvos().names(), QStringList());
    QCOMPARE(listChanged.count(), 3);
    QCOMPARE(ReadFile(DefaultSalvoFile()), QByteArray("salvo,output,input\r\n"));
}

// Each edit is in the file before it counts; a write cut short by a full disk leaves the file
// that was there and the list as they were, and says so.
void TestSalvos::fileWrittenWhole()
{
    auto f = Ready();
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    const QByteArray before = ReadFile(DefaultSalvoFile());
    QCOMPARE(before, QByteArray("salvo,output,input\r\nNEWS,1,4\r\nNEWS,2,7\r\nNEWS,3,8\r\n"));

    SalvoWindow *w = OpenWindow(*f);
    QVERIFY(w);
    QVERIFY(f->click("SalvoNewButton"));
    w->SalvoNameEdit->setText("SPORT");
    for (int o = 0; o < 16; ++o)
        w->SalvoInputSpin[o]->setValue(16 - o);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = before.size() + 10;
    setrlimit(RLIMIT_FSIZE, &small);
    f->click("SalvoSaveButton");
    setrlimit(RLIMIT_FSIZE, &saved);

    QCOMPARE(f->dialogs.texts(),
             QStringList{"Salvos not saved: " + DefaultSalvoFile() + " cannot be written."});
    QCOMPARE(ReadFile(DefaultSalvoFile()), before);
    QCOMPARE(f->form().core().salvos().names(), QStringList{"NEWS"});
    QCOMPARE(QDir(QFileInfo(DefaultSalvoFile()).absolutePath()).entryList({"salvos*"}),
             QStringList{"salvos.csv"});
    // Nothing typed is lost: the editor still holds it, and the next save goes through.
    QVERIFY(w->SalvoEditBox->isEnabled());
    QVERIFY(f->click("SalvoSaveButton"));
    QCOMPARE(f->form().core().salvos().names(), (QStringList{"NEWS", "SPORT"}));
    QCOMPARE(ReadSalvoFile(ReadFile(DefaultSalvoFile())).salvos.size(), 2);
}

// A file that cannot be read is reported at start and in the window, set aside whole, and
// never overwritten.
void TestSalvos::damagedFileReported()
{
    const QByteArray damaged = "salvo,output,input\nNEWS,1,4\nNEWS,2,99\n";
    QDir().mkpath(QFileInfo(DefaultSalvoFile()).absolutePath());
    QVERIFY(WriteFile(DefaultSalvoFile(), damaged));
    auto f = Ready({});
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    const QStringList aside = QDir(QFileInfo(DefaultSalvoFile()).absolutePath())
                                  .entryList({"salvos-damaged-*.csv"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QString asidePath = QFileInfo(DefaultSalvoFile()).absoluteDir().filePath(aside[0]);
    QCOMPARE(ReadFile(asidePath), damaged);
    const QString problem = QString("Salvos file damaged (line 3: no input \"99\"): kept as %1, "
                                    "no salvos loaded")
                                .arg(asidePath);
    QCOMPARE(f->form().core().salvos().problem(), problem);
    QVERIFY(OpenWindow(*f));
    QCOMPARE(f->text("SalvoProblemLabel"), problem);
    QCOMPARE(f->form().core().salvos().names(), QStringList());

    QCOMPARE(f->form().core().salvos().add(kNews), QString());
    QCOMPARE(ReadFile(asidePath), damaged);
    QCOMPARE(ReadSalvoFile(ReadFile(DefaultSalvoFile())).salvos, QList<Salvo>{kNews});
}

// Export then import gives the same salvos back, names with commas and quotes included; a
// bad file names its first bad line and changes nothing; replacing a salvo asks first.
void TestSalvos::csvRoundTrip()
{
    const Salvo odd{"A, \"B\" é", {{15, 15}, {3, 0}}};
    auto f = Ready({kNews, odd});
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    QVERIFY(OpenWindow(*f));
    Salvos &salvos = f->form().core().salvos();
    const QList<Salvo> kept = salvos.all();
    QTemporaryDir dir;
    const QString file = dir.filePath("out.csv");
    f->dialogs.nextFileName(file);
    QVERIFY(f->click("SalvoExportButton"));
    QCOMPARE(ReadFile(file), QByteArray("salvo,output,input\r\nNEWS,1,4\r\nNEWS,2,7\r\nNEWS,3,8\r\n"
                                        "\"A, \"\"B\"\" \xC3\xA9\",4,1\r\n\"A, \"\"B\"\" \xC3\xA9\",16,16\r\n"));

    QCOMPARE(salvos.replaceAll({}), QString());
    f->dialogs.nextFileName(file);
    QVERIFY(f->click("SalvoImportButton"));
    QVERIFY(f->dialogs.boxes.isEmpty());
    QCOMPARE(salvos.all(), kept);

    // Importing over salvos of the same names asks; No keeps them.
    f->dialogs.nextFileName(file);
    QVERIFY(f->click("SalvoImportButton"));
    QCOMPARE(f->dialogs.texts(),
             QStringList{"The file replaces salvo(s) NEWS, A, \"B\" é. Import it?"});

    const QString bad = dir.filePath("bad.csv");
    QVERIFY(WriteFile(bad, "salvo,output,input\nSPORT,1,2\nSPORT,17,2\n"));
    f->dialogs.clear();
    f->dialogs.nextFileName(bad);
    QVERIFY(f->click("SalvoImportButton"));
    QCOMPARE(f->dialogs.texts(), QStringList{"Salvos not imported: line 3: no output \"17\"."});
    QCOMPARE(salvos.all(), kept);

    struct Case {
        QByteArray bytes;
        int line;
        QString reason;
    };
    const QList<Case> cases = {
        {"name,output,input\n", 1, "the header salvo,output,input is missing"},
        {"salvo,output,input\nA,1,2\nA,1,3\n", 3, "salvo \"A\" gives output 1 twice"},
        {"salvo,output,input\nNews,1,2\nNEWS,2,3\n", 3, "salvo \"News\" is also spelt \"NEWS\""},
        {"salvo,output,input\n" + QByteArray(25, 'x') + ",1,2\n", 2,
         "the name is longer than 24 characters"},
        {"salvo,output,input\n,1,2\n", 2, "the name is empty"},
        {"salvo,output,input\nA,1,0\n", 2, "no input \"0\""},
        {"salvo,output,input\nA,1\n", 2, "2 fields, not 3"},
    };
    for (const Case &c : cases) {
        const SalvoFileResult r = ReadSalvoFile(c.bytes);
        QCOMPARE(r.badLine, c.line);
        QCOMPARE(r.reason, c.reason);
        QVERIFY(r.salvos.isEmpty());
    }
}

// Ctrl+Shift+1 to 9 fire the salvos in the window's order, from the main window and the
// Salvos window; refused while an exchange holds Busy; a number with no salvo says so.
void TestSalvos::keyboard()
{
    const Salvo sport{"SPORT", {{4, 1}}};
    auto f = Ready({sport, kNews});
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    f->form().show();
    f->dialogs.clear(); // the start-up question
    f->form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form()));
    f->clearWire();

    KeyFire(&f->form(), 2);
    QCOMPARE(f->commands(), kNewsWire);

    f->clearWire();
    f->state().Busy = 1;
    KeyFire(f->find("ControlTabSheet"), 1);
    f->state().Busy = 0;
    QCOMPARE(f->commands(), QStringList());

    KeyFire(&f->form(), 5);
    QCOMPARE(StatusText(*f), "No salvo on Ctrl+Shift+5");

    SalvoWindow *w = OpenWindow(*f);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    KeyFire(w->SalvoList, 1);
    QCOMPARE(f->commands(), QStringList({"RTEMP 5 2", "TAKE 1"}));
    QCOMPARE(w->SalvoStatusLabel->text(), "Salvo SPORT fired");
}

// The README's picture: three salvos, NEWS selected with output 1 greyed (on air already),
// and a new salvo being made from ticked outputs.
void TestSalvos::screenshot()
{
    const QString file = qEnvironmentVariable("KV_SCREENSHOT");
    if (file.isEmpty())
        QSKIP("KV_SCREENSHOT not set");
    auto f = Ready({kNews, Salvo{"STUDIO B LIVE", {{3, 8}, {4, 9}, {5, 10}, {6, 11}}},
                    Salvo{"SPORT", {{7, 1}}}});
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()));
    SalvoWindow *w = OpenWindow(*f);
    QVERIFY(w);
    w->select("NEWS");
    QVERIFY(f->click("SalvoNewButton"));
    w->SalvoNameEdit->setText("WEATHER");
    for (int o : {0, 1, 5})
        w->SalvoOutputCheck[o]->setChecked(true);
    QVERIFY(f->click("SalvoCurrentRoutesButton"));
    w->SalvoInputSpin[5]->setValue(12);
    w->showStatus("Salvo SPORT fired");
    w->resize(w->sizeHint().expandedTo(QSize(820, 0)));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY2(w->grab().save(file), qPrintable(file));
    qInfo("Salvos window: %s", qPrintable(file));
}

QTEST_MAIN(TestSalvos)
#include "tst_salvos.moc"
