// The whole setup in its window, driven through its dialogs on the sample disk set: a full
// install with a later disk, "&Quit" during the copy answered both ways, and the Paths
// dialog's refusals.
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <unistd.h>

#include "install/core/progman.h"
#include "install/core/script.h"
#include "install/core/setup.h"
#include "install/installing_dialog.h"
#include "install/setup_window.h"
#include "install/window_host.h"
#include "install/windowed.h"
#include "setup_window/dialog_driver.h"

namespace fs = std::filesystem;
using install::MessageId;

namespace {

// Runs the real setup on a temporary copy of the sample disks and lets a DialogDriver answer its
// windows. A test first queues the expected steps and then calls SampleDisks::Run, which blocks
// until the setup ends while the driver's event filter works through the queue. The steps must be
// queued beforehand, because a window that finds no matching step is recorded as a problem and
// dismissed. Afterwards the test looks at the driver's report, the result code, the files on disk
// and, in the full install, the bar drawings kept by RecordingHost. The hardware test goes without
// Run and calls CheckRequirements directly.
const QString kSetupCaption = QStringLiteral("Sample Setup - Install");

// Answers like WindowHost and remembers what was drawn and asked.
class RecordingHost : public install::WindowHost {
public:
    using WindowHost::WindowHost;
    // In the order of the calls and for both bars mixed; Percents() separates them.
    std::vector<install::BarDrawing> bars;
    std::vector<MessageId> messages;

    // Records the drawing and then passes it on, so the dialog is painted as it would be without
    // the recording.
    void DrawBar(const install::BarDrawing& d) override {
        bars.push_back(d);
        WindowHost::DrawBar(d);
    }
    bool ShowMessage(const install::SetupMessage& m) override {
        messages.push_back(m.id);
        return WindowHost::ShowMessage(m);
    }
    // Keeps the drawing order and repeated values: the full install counts how often 100 occurs
    // and checks that the overall bar does not go back.
    std::vector<int> Percents(install::ProgressBar which) const {
        std::vector<int> out;
        for (const auto& b : bars)
            if (b.bar == which) out.push_back(b.percent);
        return out;
    }
};

// The sample disk set copied into a folder of its own, with a home, menus and a Windows
// directory there too.
class SampleDisks {
public:
    // The environment variables must be set before the setup writes its menu entries, which then
    // land under "data" in the temporary folder and not in the user's own menus. They apply to the
    // whole process; the next SampleDisks points them at its own folder.
    SampleDisks() {
        const fs::path examples = PIXLOOM_EXAMPLES "/setup";
        // fs::copy throws when the source is missing, so a wrong examples path ends the test here
        // and not in the middle of a setup.
        fs::copy(examples / "disk1", Path("disk1"), fs::copy_options::recursive);
        fs::copy(examples / "disk2", Path("disk2"), fs::copy_options::recursive);
        qputenv("HOME", QByteArray::fromStdString(Path("home")));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Path("data")));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Path("config")));
    }
    // Builds the name without asking whether it exists. The folder is deleted along with dir_, so
    // the paths are good for as long as this object lives.
    std::string Path(const std::string& rel) const { return dir_.path().toStdString() + "/" + rel; }
    QString QPath(const std::string& rel) const { return QString::fromStdString(Path(rel)); }
    bool Has(const std::string& rel) const { return fs::exists(Path(rel)); }

    // Runs the setup in its window from the first disk, as the program does; returns
    // SetupResult.
    int Run(RecordingHost*& hostOut, const std::function<void(RecordingHost&)>& check = {}) {
        const fs::path cwd = fs::current_path();
        // The setup has to start with the first disk as its current directory. The old directory
        // is put back once the setup has run, before check is called.
        fs::current_path(Path("disk1"));
        install::InstallScript script;
        if (install::LoadInstallScript(Path("disk1/install.ins"), Path("windows"), script) !=
            install::LoadResult::Loaded)
            return -1;
        // The window must be built from the script before the script is moved into the Setup
        // below; after the move its contents can no longer be relied on.
        install::SetupWindow window(script, std::nullopt);
        RecordingHost host(&window);
        hostOut = &host;
        install::FreedesktopMenu menu;
        // Declared after window, host and menu, and so destroyed before them: the setup works with
        // the host and the menu up to its end.
        install::Setup setup(std::move(script), host, Path("windows"));
        setup.progman = &menu;
        // Comes back when the setup is over. The dialogs in between run event loops of their own,
        // and that is where the driver gets its turn.
        install::RunSetupInWindow(setup, window);
        fs::current_path(cwd);
        if (check) check(host);
        hostOut = nullptr;
        return setup.setupResult;
    }

private:
    QTemporaryDir dir_;
};

// Confirms the Paths dialog with the first disk and dest.
DialogDriver::Action ConfirmPaths(const SampleDisks& disks) {
    // Holds disks by reference, so the SampleDisks must outlive the run. Edit 101 takes the source
    // directory and 102 the destination.
    return [&disks](QDialog* d) {
        DialogDriver::SetText(d, 101, disks.QPath("disk1"));
        DialogDriver::SetText(d, 102, disks.QPath("dest"));
        DialogDriver::Click(d, install::kIdOkay);
    };
}

// Looks at one directory without going down into it, and counts subdirectories like files.
int CountFiles(const std::string& dir, const std::string& ending) {
    int n = 0;
    // A directory that does not exist counts as 0; directory_iterator would throw on it.
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) n += e.path().string().ends_with(ending) ? 1 : 0;
    return n;
}

}  // namespace

class SetupSequenceTest : public QObject {
    Q_OBJECT
private slots:
    void fullInstallThroughTheDialogs();
    void quitDuringTheCopy_data();
    void quitDuringTheCopy();
    void pathsRefusedStayInTheDialog();
    void hardwareTestsAskTheScreen();
};

// Turns the extra notes off and the manual on, so that the copy skips a file and has to ask for
// the second disk. The bars are checked while that request is open, and the files, menu entries
// and recorded percentages after the run.
void SetupSequenceTest::fullInstallThroughTheDialogs() {
    SampleDisks disks;
    DialogDriver driver;
    RecordingHost* host = nullptr;
    bool sawProgress = false;
    driver
        .Box(kSetupCaption, QMessageBox::Ok,
             "This installs a small sample application with a program, its notes and a manual.")
        .Dialog("Sample Setup - Paths", ConfirmPaths(disks))
        .Dialog("Sample Setup - Options",
                [](QDialog* d) {
                    DialogDriver::Click(d, 101);  // Extra notes: off
                    DialogDriver::Click(d, 102);  // Manual (on the second disk): on
                    DialogDriver::Click(d, install::kIdOkay);
                })
        .Dialog(kSetupCaption)
        .Dialog("Sample Setup - Disk query",
                [&](QDialog* d) {
                    auto* group = qobject_cast<QGroupBox*>(install::ControlById(d, 101));
                    QVERIFY(group);
                    QCOMPARE(group->title(), QStringLiteral("Enter Disk #2 (Manual disk)"));
                    // The copy stands at the manual: its paths shown, the overall bar at
                    // 5 of 6 entries (the extra notes are not copied but counted).
                    auto* installing = qobject_cast<install::InstallingWindow*>(d->parentWidget());
                    // The cast doubles as a check that the disk request is owned by the Installing
                    // dialog and not by the setup window.
                    QVERIFY(installing);
                    const auto* source = qobject_cast<QLabel*>(install::ControlById(installing, 101));
                    // While the second disk is asked for, the label still names the manual on the
                    // first one.
                    QVERIFY(source && source->text().endsWith(QStringLiteral("disk1/MANUAL.TXT")));
                    const install::PixelRect r = installing->FrameRect(install::ProgressFrame::Overall);
                    // Integer division: 500 / 6 gives 83 percent.
                    const int filled = install::FilledWidth(r.right - r.left, 5 * 100 / 6);
                    const QImage& drawing = installing->Drawing();
                    QCOMPARE(drawing.pixel(r.left, r.top + 1), qRgb(0, 0, 0));
                    QCOMPARE(drawing.pixel(r.left + 2, r.top + 2), qRgb(0, 0, 255));
                    QCOMPARE(drawing.pixel(r.left + filled - 1, r.top + 2), qRgb(0, 0, 0));
                    // Right of the fill the pixel may be white or belong to the red count, so the
                    // check is just that it is not blue.
                    QVERIFY(drawing.pixel(r.left + filled + 1, r.top + 2) != qRgb(0, 0, 255));
                    // Reached when the checks above have passed. A failed one returns from this
                    // lambda alone, and the test outside sees by the flag how far it got.
                    sawProgress = true;
                    // When the variable names a directory, pictures of both dialogs are saved
                    // there for viewing; the test does not depend on them.
                    if (qEnvironmentVariableIsSet("SETUP_GRABS")) {
                        const QString to = qEnvironmentVariable("SETUP_GRABS");
                        installing->grab().save(to + "/installing.png");
                        d->grab().save(to + "/disk-request.png");
                    }
                    DialogDriver::SetText(d, 103, disks.QPath("disk2"));
                    DialogDriver::Click(d, install::kIdOkay);
                })
        .Box(kSetupCaption, QMessageBox::Ok,
             "\"Sample Setup\" has been successfully installed on your system")
        .Box(kSetupCaption, QMessageBox::Cancel, "Would you like to read \"README.TXT\"?");

    // Filled from the check callback, because the host no longer exists when Run returns.
    std::vector<int> perFile, overall;
    const int result = disks.Run(host, [&](RecordingHost& h) {
        perFile = h.Percents(install::ProgressBar::PerFile);
        overall = h.Percents(install::ProgressBar::Overall);
    });
    // Comes before the other checks, since an unexpected or missing dialog explains most failures
    // that would follow.
    QVERIFY2(driver.Done(), qPrintable(driver.Report()));
    QCOMPARE(result, 0);
    QVERIFY(sawProgress);

    for (const char* f : {"dest/HELLO.EXE", "dest/README.TXT", "dest/doc/NOTES.TXT", "dest/doc/MANUAL.TXT",
                          "windows/SYSTEM/SAMPLE.DAT"})
        QVERIFY2(disks.Has(f), f);
    QVERIFY(!disks.Has("dest/doc/EXTRA1.TXT"));
    QCOMPARE(CountFiles(disks.Path("data/applications"), ".desktop"), 3);  // Hello, Read me, Manual

    // Every file's bar reached 100 %; the overall bar only went up, to the last file.
    QCOMPARE(std::count(perFile.begin(), perFile.end(), 100), 5L);
    QVERIFY(std::is_sorted(overall.begin(), overall.end()));
    // The bar shows the entries before the current one: at the sixth and last that is five, so it
    // ends at 83 and not at 100.
    QCOMPARE(overall.back(), 5 * 100 / 6);
    // The boxes of the sequence stand in front of the setup window.
    for (const auto& s : driver.Shown())
        if (s.messageBox) QCOMPARE(s.owner, QStringLiteral("Installer"));
}

// QtTest calls this first and then runs quitDuringTheCopy once for each row. The column names must
// be those that QFETCH asks for.
void SetupSequenceTest::quitDuringTheCopy_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("interrupt");  // Ctrl-C in the terminal in place of the button
    QTest::newRow("Okay: aborted") << true << false;
    QTest::newRow("Cancel: goes on") << false << false;
    QTest::newRow("Ctrl-C, Okay: aborted") << true << true;
}

// All rows share the steps up to the question; from there the answer decides which boxes are still
// due and what must be on disk.
void SetupSequenceTest::quitDuringTheCopy() {
    QFETCH(bool, confirm);
    QFETCH(bool, interrupt);
    SampleDisks disks;
    DialogDriver driver;
    RecordingHost* host = nullptr;
    driver.Box(kSetupCaption, QMessageBox::Ok)
        .Dialog("Sample Setup - Paths", ConfirmPaths(disks))
        .Dialog("Sample Setup - Options", [](QDialog* d) { DialogDriver::Click(d, install::kIdOkay); })
        // "&Quit" as soon as the dialog is up: the question comes after the first block.
        .Dialog(kSetupCaption,
                [interrupt](QDialog* d) {
                    // SIGINT ends a process by default, so this row can pass only if the setup has
                    // a handler in place by the time the dialog shows.
                    if (interrupt)
                        ::raise(SIGINT);
                    else
                        DialogDriver::Click(d, install::kIdCancel);
                })
        .Box("Install", confirm ? QMessageBox::Ok : QMessageBox::Cancel,
             "Are you sure you want to abort the installation?");
    // The rest of the queue depends on the answer: after Okay the warning, after Cancel the two
    // closing boxes of a finished install. The boxes without a text are matched by title alone.
    if (confirm)
        driver.Box("Install Error", QMessageBox::Ok,
                   "WARNING!\n\n\"Sample Setup\" was not installed correctly.");
    else
        driver.Box(kSetupCaption, QMessageBox::Ok).Box(kSetupCaption, QMessageBox::Cancel);

    const int result = disks.Run(host);
    QVERIFY2(driver.Done(), qPrintable(driver.Report()));
    const auto& shown = driver.Shown();
    // Titles are compared whole, so "Install Error" is not taken for the question.
    const auto question =
        std::find_if(shown.begin(), shown.end(), [](const auto& s) { return s.title == "Install"; });
    QVERIFY(question != shown.end());
    QCOMPARE(question->owner, kSetupCaption);  // in front of the Installing dialog
    if (confirm) {
        QCOMPARE(result, 1);
        // The first file stopped after its first block and left nothing behind.
        QVERIFY(!disks.Has("dest/HELLO.EXE"));
        QCOMPARE(CountFiles(disks.Path("dest"), ""), 1);  // the doc directory only
    } else {
        QCOMPARE(result, 0);
        // The options were confirmed as they came up, unlike in the full install: the extra notes
        // are on and get copied, while the manual is off, so no second disk is asked for.
        QVERIFY(disks.Has("dest/HELLO.EXE") && disks.Has("dest/doc/EXTRA2.TXT"));
    }
}

// The boxes are queued behind the Paths step although they appear while its action is still
// running. That works because the driver takes a step off the queue before it calls the action, so
// a box that opens meanwhile finds its own step in front.
void SetupSequenceTest::pathsRefusedStayInTheDialog() {
    SampleDisks disks;
    // Must be there before the run, as the fourth attempt is about a destination that already
    // exists.
    fs::create_directories(disks.Path("existing"));
    DialogDriver driver;
    RecordingHost* host = nullptr;
    const QString paths = QStringLiteral("Sample Setup - Paths");
    driver.Box(kSetupCaption, QMessageBox::Ok)
        .Dialog(paths,
                [&](QDialog* d) {
                    // Click() returns after the refusal's box has been answered, as the box runs
                    // inside the click. The dialog must then still be open for the next attempt.
                    auto attempt = [&](const QString& from, const QString& to) {
                        DialogDriver::SetText(d, 101, from);
                        DialogDriver::SetText(d, 102, to);
                        DialogDriver::Click(d, install::kIdOkay);
                        QVERIFY(d->isVisible());
                    };
                    attempt(QString(), disks.QPath("dest"));
                    attempt(disks.QPath("nowhere"), disks.QPath("dest"));
                    // Here the folder above the destination is missing too. A destination that is
                    // merely new, such as "dest", is accepted in the other tests.
                    attempt(disks.QPath("disk1"), disks.QPath("no/such/parent"));
                    attempt(disks.QPath("disk1"), disks.QPath("existing"));
                    DialogDriver::Click(d, install::kIdCancel);  // "&Quit"
                })
        .Box(paths, QMessageBox::Ok, "Invalid directory length")
        .Box(paths, QMessageBox::Ok, "\"" + disks.QPath("nowhere") + "\" is not a valid source directory.")
        .Box(paths, QMessageBox::Ok,
             "\"" + disks.QPath("no/such/parent") + "\" is not a valid destination directory.")
        .Box(paths, QMessageBox::Cancel,
             "\"" + disks.QPath("existing") +
                 "\" already exists.  Do you still wish to install in this directory?")
        .Box("Install Error", QMessageBox::Ok, "WARNING!\n\n\"Sample Setup\" was not installed correctly.");
    const int result = disks.Run(host);
    QVERIFY2(driver.Done(), qPrintable(driver.Report()));
    // Quitting in the Paths dialog has a result of its own, apart from the 1 of an aborted copy.
    QCOMPARE(result, 2000);
    // The first two attempts named "dest" as the destination; a refused one must not have created
    // it.
    QVERIFY(!disks.Has("dest"));
    // The Paths dialog and its boxes have the same title, so messageBox is needed to tell them
    // apart.
    for (const auto& s : driver.Shown())
        if (s.messageBox && s.title == paths) QCOMPARE(s.owner, paths);  // owned by the dialog
}

// The outcome depends on the screen the test runs on, so the expectation is worked out from the
// same facts and the test fits a small screen as well as a large one.
void SetupSequenceTest::hardwareTestsAskTheScreen() {
    install::InstallScript script;
    script.appName = "Hw";
    script.requireColor = 3;  // more than 256 colours
    script.requireRes = 3;    // 1024 x 768
    install::SetupWindow window(script, std::nullopt);
    install::WindowHost host(&window);
    install::Setup setup(script, host, QDir::tempPath().toStdString());
    // Set by hand, as the setup is not run here; the driver matches the box by this title.
    setup.caption = "Hw - Install";
    const QScreen* screen = window.screen();
    const install::ScreenFacts facts = install::ScreenFactsOf(&window);
    QCOMPARE(facts.width, screen->size().width());
    QCOMPARE(facts.height, screen->size().height());
    QCOMPARE(facts.colorBits, screen->depth());
    // Both sides count: 1280 x 720 is wide enough but fails on its height.
    const bool wideEnough = facts.width >= 1024 && facts.height >= 768;
    DialogDriver driver;
    // Queued just when the box is due, because a step left over makes Done() false.
    if (!wideEnough)
        driver.Box("Hw - Install", QMessageBox::Ok,
                   "Hardware requirement failure:\nNeed at least 1024x768 resolution");
    // 8 bits give 256 colours, so more than 256 takes at least 9.
    QCOMPARE(install::CheckRequirements(setup), wideEnough && facts.colorBits >= 9);
    QVERIFY2(driver.Done(), qPrintable(driver.Report()));
}

QTEST_MAIN(SetupSequenceTest)
#include "setup_sequence_test.moc"
