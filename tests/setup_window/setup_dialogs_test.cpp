// The setup's four dialogs: every control in its place in dialog units, with its id,
// text and default button; the Options dialog moved for its number of options; the bars
// of the Installing dialog drawn and their texts erased pixel for pixel.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "install/disk_dialog.h"
#include "install/installing_dialog.h"
#include "install/options_dialog.h"
#include "install/paths_dialog.h"
#include "install/setup_window.h"
#include "install/window_host.h"

using install::ControlById;
using install::DialogUnits;

namespace {

// One expected control of a dialog. Position and size are in dialog units, which CheckControls
// turns into pixels. isDefault is compared only for a QPushButton, so the rows for other types
// leave it false without effect.
struct Control {
    int id;
    // Passed to QObject::inherits, so a subclass matches as well: a QLabel would also pass for
    // "QFrame".
    const char* type;  // class name
    QString text;
    int x, y, width, height;
    bool isDefault = false;
};

// The text to compare, found by trying the casts in turn. A widget of another type, such as the
// plain QFrame of a bar, gives an empty string, which is why those rows expect "". A button's text
// comes back with its ampersand, hence "&Quit" in the tables.
QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

// Looks up the controls by id and compares type, text, place and default state. A failed check
// returns from this helper only: the test is marked as failed, but the calling test goes on with
// its next line.
void CheckControls(QDialog& dialog, const std::vector<Control>& controls) {
    // The units come from the dialog's own font, so the expected pixels follow the font in use
    // instead of being fixed numbers.
    const DialogUnits u = install::DialogUnitsOf(dialog.font());
    for (const Control& c : controls) {
        QWidget* w = ControlById(&dialog, c.id);
        // The pointer has to be checked before the lines below use it. The message is the id,
        // since the failure would otherwise not tell which row of the table it was.
        QVERIFY2(w, qPrintable(QString::number(c.id)));
        QVERIFY2(w->inherits(c.type), qPrintable(QString::number(c.id)));
        QCOMPARE(TextOf(w), c.text);
        QCOMPARE(w->geometry(), u.Rect(c.x, c.y, c.width, c.height));
        if (auto* b = qobject_cast<QPushButton*>(w)) QCOMPARE(b->isDefault(), c.isDefault);
    }
}

// The tests call this before any show(), so the size and position must already be set when the
// constructor returns.
void CheckSizeAndCentre(QDialog& dialog, int width, int height) {
    const DialogUnits u = install::DialogUnitsOf(dialog.font());
    QCOMPARE(dialog.size(), QSize(u.X(width), u.Y(height)));
    const QRect screen = dialog.screen()->geometry();
    // The whole screen counts, not just the area free of panels. Integer division rounds an odd
    // remainder down: on a screen 800 pixels wide, a dialog 301 wide is expected at x = 249.
    QCOMPARE(dialog.pos(), QPoint((screen.width() - u.X(width)) / 2, (screen.height() - u.Y(height)) / 2));
}

// Tabs from the focused control until target has the focus (as a user would reach it).
bool TabTo(QWidget* target) {
    // The focus widget is asked for again before each key, since the Tab before it has moved the
    // focus. The window must be active first, or there is no focus widget to send the key to. The
    // limit of 20 ends the loop when the target cannot be reached by Tab.
    for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

}  // namespace

class SetupDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void paths();
    void diskRequestHasOnlyOkay();
    void optionsMovedForTheirNumber();
    void installing();
    void barsDrawnAndTextsErased();
    // Qt Test does not run a slot ending in _data as a test. It calls it first to build the table,
    // then runs the slot of the same name without the suffix once for each row.
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterInAMessageBox_data();
    void enterInAMessageBox();
    void dialogFrameHasOnlyACloseBoxAndStaysInSight();
    void scriptTextsShownAsTheMenusShowThem();
    void pathFieldsGiveBackTheirBytes();
};

void SetupDialogsTest::paths() {
    install::PathsDialog d{"App - Paths", "/from", "/to",
                           [](const std::string&, const std::string&) { return false; }};
    install::PathsWindow dialog(nullptr, d);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("App - Paths"));
    // The ids are part of what is tested, because other tests find the fields and buttons by them.
    // Only Continue may be the default button; CheckControls also fails if Quit is one.
    CheckControls(dialog, {{101, "QLineEdit", "/from", 43, 42, 120, 12},
                           {102, "QLineEdit", "/to", 43, 61, 120, 12},
                           {1, "QPushButton", "Continue", 17, 97, 46, 14, true},
                           {2, "QPushButton", "&Quit", 116, 97, 46, 14}});
    CheckSizeAndCentre(dialog, 179, 120);
    // The labels are not looked up by id, so their texts are gathered and searched. This shows
    // that the four texts are present, not where they stand, and further labels do no harm.
    QStringList texts;
    for (auto* label : dialog.findChildren<QLabel*>()) texts << label->text();
    for (const char* t :
         {"From:", "To:",
          "Enter the source and destination directories.  The default paths should be appropriate "
          "for most systems.",
          "Clicking 'Quit' will exit the installer."})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    // Every text fits its box in the dialogs' face.
    for (auto* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->text()));
}

void SetupDialogsTest::diskRequestHasOnlyOkay() {
    install::DiskWindow dialog(nullptr, {"App - Disk query", "Enter Disk #2 (Data)"}, "/disks/one/");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("App - Disk query"));
    CheckControls(dialog, {{101, "QGroupBox", "Enter Disk #2 (Data)", 10, 8, 155, 38},
                           {1, "QPushButton", "Okay", 65, 56, 42, 14, true},
                           {103, "QLineEdit", "/disks/one/", 43, 27, 111, 12}});
    CheckSizeAndCentre(dialog, 173, 78);
    dialog.show();
    // Escape would reject an ordinary QDialog. This one has to stay open, as the request can only
    // be answered with its one button.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // close() returns false when the window refuses the close event, so the close box is covered
    // here too.
    QVERIFY(!dialog.close());
    static_cast<QLineEdit*>(ControlById(&dialog, 103))->setText("/disks/two");
    QTest::mouseClick(static_cast<QPushButton*>(ControlById(&dialog, 1)), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // The path is read after the dialog has closed and must be the field's text exactly, with no
    // slash added at the end.
    QCOMPARE(dialog.Path(), std::string("/disks/two"));
}

void SetupDialogsTest::optionsMovedForTheirNumber() {
    // The window writes to this vector itself, so the vector has to outlive the window. The clicks
    // below change it without Continue being pressed.
    std::vector<uint8_t> flags = {1, 0, 1};
    const install::OptionsDialog d{"App - Options", {"One", "Two", "Three"}, install::OptionsLayoutFor(3)};
    install::OptionsWindow dialog(nullptr, d, flags);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("App - Options"));
    // Three options: the group box 63 units high, the buttons at 76, the dialog 112.
    CheckControls(dialog, {{111, "QGroupBox", "Install Options", 8, 6, 166, 63},
                           {1, "QPushButton", "Continue", 8, 76, 48, 14, true},
                           {2, "QPushButton", "Abort", 126, 76, 48, 14},
                           {101, "QCheckBox", "One", 12, 20, 158, 12},
                           {102, "QCheckBox", "Two", 12, 36, 158, 12},
                           {103, "QCheckBox", "Three", 12, 52, 158, 12}});
    // The expected height is 98 units. The buttons end at 76 + 14 = 90, which leaves 8 units below
    // them.
    CheckSizeAndCentre(dialog, 183, 112 - 14);
    // A child of a hidden window does not count as visible, so the isVisible() checks below need
    // the dialog shown.
    dialog.show();
    // The ten check boxes 101 to 110 exist even with three options; those without an option are
    // hidden, not left out. The index id - 101 is used only up to id 103, because flags has just
    // three elements.
    for (int id = 101; id <= 110; ++id) {
        auto* box = qobject_cast<QCheckBox*>(ControlById(&dialog, id));
        QVERIFY(box);
        QCOMPARE(box->isVisible(), id <= 103);
        if (id <= 103) QCOMPARE(box->isChecked(), flags[static_cast<size_t>(id - 101)] != 0);
    }
    for (int id : {102, 101}) {  // on the box itself
        QWidget* box = ControlById(&dialog, id);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }
    // The flags start as 1, 0, 1. The click on 102 sets the second and the click on 101 clears the
    // first, which gives 0, 1, 1.
    QCOMPARE(flags, (std::vector<uint8_t>{0, 1, 1}));
    QVERIFY(static_cast<QCheckBox*>(ControlById(&dialog, 102))->isChecked());
}

void SetupDialogsTest::installing() {
    install::InstallingWindow dialog(nullptr, "App - Install");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("App - Install"));
    CheckControls(dialog, {{101, "QLabel", "", 48, 12, 149, 8},
                           {102, "QLabel", "", 48, 30, 148, 8},
                           {103, "QFrame", "", 44, 54, 156, 12},
                           {104, "QFrame", "", 44, 72, 156, 12},
                           {2, "QPushButton", "&Quit", 82, 91, 45, 14}});
    CheckSizeAndCentre(dialog, 210, 112);
    // The path holds an ampersand and something that looks like a tag. With QLabel's automatic
    // format "<b>" could be taken for rich text and vanish from the path, so the label must be set
    // to plain text.
    dialog.ShowCopyPaths("/disk/A&B<b>.TXT", "/dest/A.TXT");
    QCOMPARE(static_cast<QLabel*>(ControlById(&dialog, 101))->text(), QStringLiteral("/disk/A&B<b>.TXT"));
    QCOMPARE(static_cast<QLabel*>(ControlById(&dialog, 101))->textFormat(), Qt::PlainText);
    // "&Quit", Esc and the close box are one request, taken once.
    QVERIFY(!dialog.TakeQuitRequest());
    static_cast<QPushButton*>(ControlById(&dialog, 2))->click();
    QVERIFY(dialog.TakeQuitRequest());
    // Taking the request also clears it, so one press of Quit is not answered twice.
    QVERIFY(!dialog.TakeQuitRequest());
    // QDialog calls reject() for Escape. Here it has to leave a request behind for the caller to
    // take.
    dialog.reject();
    QVERIFY(dialog.TakeQuitRequest());
}

void SetupDialogsTest::barsDrawnAndTextsErased() {
    install::InstallingWindow dialog(nullptr, "App - Install");
    // Held by reference and read again after each drawing call, so Drawing() has to give the live
    // image; a copy would still show the state before the first bar.
    const QImage& image = dialog.Drawing();
    // The right and bottom edges lie just outside the frame: the width is right - left, and the
    // last column is right - 1.
    const install::PixelRect r = dialog.FrameRect(install::ProgressFrame::PerFile);
    const int width = r.right - r.left;
    // Counts the pixels in the frame that match a colour exactly. qRgb gives full opacity, so the
    // transparent last row and column match none of the colours used here.
    auto count = [&](QRgb colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0),
               white = qRgb(255, 255, 255);
    // Cleared: white inside from one pixel in, the last column and row left alone.
    QCOMPARE(image.pixel(r.left + 1, r.top + 1), white);
    QCOMPARE(image.pixel(r.right - 2, r.bottom - 2), white);
    QCOMPARE(qAlpha(image.pixel(r.right - 1, r.bottom - 1)), 0);

    dialog.DrawBar({install::ProgressBar::PerFile, 50, "0%", "50%"});
    // The expected edges come from the same width function the setup offers, so the pixel checks
    // follow its rounding. The filled part covers the columns from left to left + filled - 1, the
    // last being its black outline, and white begins at left + filled.
    const int filled = install::FilledWidth(width, 50);
    QCOMPARE(image.pixel(r.left, r.top), black);  // the outline
    QCOMPARE(image.pixel(r.left + filled - 1, r.top + 3), black);
    QCOMPARE(image.pixel(r.left + filled - 1, r.bottom - 1), black);
    QCOMPARE(image.pixel(r.left + 1, r.top + 1), blue);
    QCOMPARE(image.pixel(r.left + filled, r.top + 1), white);
    QVERIFY(count(red) > 0);

    // The old text drawn again in white leaves no trace of red.
    dialog.DrawBar({install::ProgressBar::PerFile, 50, "50%", ""});
    // This works only if the text is drawn both times at the same place with the same pixels. The
    // new text is empty, so any red still found would be left over from the old "50%".
    QCOMPARE(count(red), 0);
    // Nothing is filled until the bar is wider than one pixel.
    dialog.ClearProgress();
    dialog.DrawBar({install::ProgressBar::PerFile, 0, "", "0%"});
    QCOMPARE(count(blue), 0);
    QCOMPARE(image.pixel(r.left + 1, r.top + 1), white);

    // The overall bar of two files at the first: "2" erased, half filled, "1" drawn. On
    // the dialog as shown, its unfilled inside holds nothing but white and the red count,
    // no white ghost of the "2" against the dialog's face.
    const install::PixelRect o = dialog.FrameRect(install::ProgressFrame::Overall);
    dialog.DrawBar({install::ProgressBar::Overall, 50, "2", "1"});
    // The drawing alone cannot show how its transparent pixels look on the dialog, so the dialog
    // itself is grabbed. RGB32 makes the pixels opaque, so that they compare equal to the qRgb
    // colours.
    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int end = o.left + install::FilledWidth(o.right - o.left, 50);
    int others = 0;
    // The top and bottom rows and the last column are skipped, since they belong to the edge. The
    // columns start at end, the first one after the filled part.
    for (int y = o.top + 1; y < o.bottom - 1; ++y)
        for (int x = end; x < o.right - 1; ++x) {
            const QRgb c = shown.pixel(x, y);
            others += c != white && c != red ? 1 : 0;
        }
    QCOMPARE(others, 0);
}

void SetupDialogsTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("focus");     // the control Tab is pressed to reach
    QTest::addColumn<int>("expected");  // QDialog's result after Enter; -1 still open
    QTest::newRow("Paths, in From: Continue") << "paths" << 101 << int(QDialog::Accepted);
    QTest::newRow("Paths, in To: Continue") << "paths" << 102 << int(QDialog::Accepted);
    QTest::newRow("Paths, on Continue") << "paths" << install::kIdOkay << int(QDialog::Accepted);
    QTest::newRow("Paths, on Quit: quits") << "paths" << install::kIdCancel << int(QDialog::Rejected);
    QTest::newRow("Options, on a check box: Continue") << "options" << 101 << int(QDialog::Accepted);
    QTest::newRow("Options, on Abort: aborts") << "options" << install::kIdCancel << int(QDialog::Rejected);
    // Quit in this dialog only leaves a request, so the dialog stays open and finished keeps its
    // starting value of -1.
    QTest::newRow("Installing, on Quit: the question") << "installing" << install::kIdCancel << -1;
}

// Reaches the control with Tab, presses Enter and compares how the dialog ended. In a field or on
// a check box Enter must act as the default button, and on a button it must press that button.
void SetupDialogsTest::enterPressesTheFocusedButton() {
    QFETCH(QString, dialog);
    QFETCH(int, focus);
    QFETCH(int, expected);
    int continues = 0;
    install::PathsDialog paths{"App - Paths", "/from", "/to", [&](const std::string&, const std::string&) {
                                   // Counts the calls and returns true, which accepts the paths
                                   // and lets the dialog close. A false return would not do for
                                   // the rows that expect Accepted.
                                   ++continues;
                                   return true;
                               }};
    // The first box, the one that gets the focus, starts clear. If Enter toggled it, the flags
    // would become 1, 1.
    std::vector<uint8_t> flags = {0, 1};
    const install::OptionsDialog options{"App - Options", {"One", "Two"}, install::OptionsLayoutFor(2)};
    // Declared after the flags and the dialog data, so the window is destroyed first, while the
    // vector it writes to still exists.
    std::unique_ptr<QDialog> d;
    if (dialog == "paths") d = std::make_unique<install::PathsWindow>(nullptr, paths);
    if (dialog == "options") d = std::make_unique<install::OptionsWindow>(nullptr, options, flags);
    if (dialog == "installing") d = std::make_unique<install::InstallingWindow>(nullptr, "App - Install");
    int finished = -1;
    connect(d.get(), &QDialog::finished, this, [&](int r) { finished = r; });
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    QVERIFY(TabTo(ControlById(d.get(), focus)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(finished, expected);
    // Continue has to hand over the paths exactly once, and Quit must close the dialog without
    // handing them over at all.
    if (dialog == "paths") QCOMPARE(continues, expected == QDialog::Accepted ? 1 : 0);
    // Enter on a check box does not toggle it.
    if (dialog == "options") QCOMPARE(flags, (std::vector<uint8_t>{0, 1}));
    if (dialog == "installing") QVERIFY(static_cast<install::InstallingWindow*>(d.get())->TakeQuitRequest());
}

void SetupDialogsTest::enterInAMessageBox_data() {
    QTest::addColumn<int>("tabs");  // Tab presses before Enter
    QTest::addColumn<bool>("okay");
    QTest::newRow("as it opens: Okay") << 0 << true;
    QTest::newRow("Tab to Cancel: Cancel") << 1 << false;
    // The box has two buttons, so the second Tab comes back to the first.
    QTest::newRow("Tab round to Okay: Okay") << 2 << true;
}

void SetupDialogsTest::enterInAMessageBox() {
    QFETCH(int, tabs);
    QFETCH(bool, okay);
    bool pressed = false;
    // ShowSetupMessage does not return until the box is answered. The keys are therefore queued
    // beforehand and sent from the box's own event loop.
    QTimer::singleShot(0, this, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box && QTest::qWaitForWindowActive(box));
        for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        pressed = true;
    });
    const bool answer = install::ShowSetupMessage(
        nullptr,
        {install::MessageId::ConfirmAbort, "Install", "Are you sure you want to abort the installation?",
         install::MessageIcon::Question, true, false, install::MessageOwner::InstallingDialog});
    // Shows that the keys were really sent; otherwise an answer given for some other reason could
    // pass for the right one.
    QVERIFY(pressed);
    QCOMPARE(answer, okay);
}

// Every dialog and message box has a dialog's frame: a caption and a close box, nothing to
// minimise or maximise it with; minimised all the same (by a window manager that keeps
// the button), it comes back at once with the window it stands in front of.
void SetupDialogsTest::dialogFrameHasOnlyACloseBoxAndStaysInSight() {
    QWidget owner;
    owner.show();
    // Checks the frame of a dialog, then minimises the owner and the dialog and waits for both to
    // come back. The message box below goes through the same checks.
    auto check = [&](QDialog* d) {
        const Qt::WindowFlags flags = d->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(d->parentWidget(), &owner);
        d->show();
        owner.setWindowState(owner.windowState() | Qt::WindowMinimized);
        d->setWindowState(d->windowState() | Qt::WindowMinimized);
        // The windows are restored through events, so the condition is tried again while the event
        // loop runs, until it holds or the time is up.
        QTRY_VERIFY(!d->isMinimized() && !owner.isMinimized());
        QVERIFY(d->isVisible());
    };
    install::PathsDialog paths{"App - Paths", "/", "/",
                               [](const std::string&, const std::string&) { return false; }};
    install::PathsWindow pathsWindow(&owner, paths);
    check(&pathsWindow);
    std::vector<uint8_t> flags = {0};
    install::OptionsWindow options(&owner, {"App - Options", {"One"}, install::OptionsLayoutFor(1)}, flags);
    check(&options);
    install::DiskWindow disk(&owner, {"App - Disk query", "Enter Disk #2 ()"}, "/");
    check(&disk);
    install::InstallingWindow installing(&owner, "App - Install");
    check(&installing);
    bool checked = false;
    // The message box exists only while ShowSetupMessage is running, so it is checked from a
    // timer. accept() then ends the box's loop and lets the call return.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        check(box);
        checked = true;
        box->accept();
    });
    install::ShowSetupMessage(
        &owner, {install::MessageId::Installed, "App - Install", "Done", install::MessageIcon::Information,
                 false, true, install::MessageOwner::SetupWindow});
    QVERIFY(checked);
}

// One reading for every text of the script in every place it is shown: UTF-8 as it is,
// anything else as Windows-1252, control characters escaped (a message keeps its lines).
void SetupDialogsTest::scriptTextsShownAsTheMenusShowThem() {
    // In this string \xE9 is followed by a space, which is not valid UTF-8, so the whole text
    // falls back to Windows-1252. There \x80 is the euro sign, whereas Latin-1 has a control
    // character at that place, so the two readings can be told apart.
    const std::string legacy = "Caf\xE9 M\xFCller \x80";  // Windows-1252
    const QString legacyShown = QString::fromUtf8("Café Müller €");
    // Valid UTF-8 with three control characters: escape, bell (07) and carriage return (0D). In a
    // title or label they are expected as a backslash, an x and two capital hex digits.
    const std::string utf8 = "Caf\xC3\xA9\x1B[2J\a\r";
    const QString utf8Shown = QString::fromUtf8("Café\\x1B[2J\\x07\\x0D");

    install::InstallScript script;
    script.headline = legacy;
    script.copyright = utf8;
    const install::SetupWindow window(script, std::nullopt);
    QCOMPARE(window.Headline(), legacyShown);
    QCOMPARE(window.Copyright(), utf8Shown);

    install::PathsDialog paths{legacy, "/", "/",
                               [](const std::string&, const std::string&) { return false; }};
    QCOMPARE(install::PathsWindow(nullptr, paths).windowTitle(), legacyShown);
    std::vector<uint8_t> flags = {0};
    const install::OptionsDialog options{utf8, {legacy}, install::OptionsLayoutFor(1)};
    const install::OptionsWindow optionsWindow(nullptr, options, flags);
    QCOMPARE(optionsWindow.windowTitle(), utf8Shown);
    QCOMPARE(static_cast<QCheckBox*>(ControlById(const_cast<install::OptionsWindow*>(&optionsWindow), 101))
                 ->text(),
             legacyShown);
    install::DiskWindow disk(nullptr, {legacy, "Enter Disk #2 (" + legacy + ")"}, "/");
    QCOMPARE(disk.windowTitle(), legacyShown);
    QCOMPARE(static_cast<QGroupBox*>(ControlById(&disk, 101))->title(),
             "Enter Disk #2 (" + legacyShown + ")");
    install::InstallingWindow installing(nullptr, legacy);
    QCOMPARE(installing.windowTitle(), legacyShown);
    installing.ShowCopyPaths("/disk/" + legacy, "/dest/\x1B");
    QCOMPARE(static_cast<QLabel*>(ControlById(&installing, 101))->text(), "/disk/" + legacyShown);
    QCOMPARE(static_cast<QLabel*>(ControlById(&installing, 102))->text(), QStringLiteral("/dest/\\x1B"));

    QString title, text;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    // In a message the line breaks and the tab are kept as they are, while the escape character at
    // the end is still written out as \x1B.
    install::ShowSetupMessage(
        nullptr,
        {install::MessageId::Installed, legacy + " - Install", "WARNING!\n\n\"" + legacy + "\"\twas\x1B",
         install::MessageIcon::Warning, false, true, install::MessageOwner::None});
    QCOMPARE(title, legacyShown + " - Install");
    QCOMPARE(text, "WARNING!\n\n\"" + legacyShown + "\"\twas\\x1B");
}

// A path that is not UTF-8 (a folder made on an old system) is shown readably and still
// names its folder when the user leaves it alone; what the user types is taken as typed.
void SetupDialogsTest::pathFieldsGiveBackTheirBytes() {
    std::string from, to;
    install::PathsDialog paths{"App - Paths", "/disks/caf\xE9", "/apps/x",
                               [&](const std::string& f, const std::string& t) {
                                   from = f;
                                   to = t;
                                   return true;
                               }};
    // The lone byte \xE9 is shown as é. Turning the shown text back into UTF-8 would give the two
    // bytes C3 A9, which name another folder, so the window has to keep the original bytes for a
    // field left alone.
    install::PathsWindow dialog(nullptr, paths);
    auto* fromField = static_cast<QLineEdit*>(ControlById(&dialog, 101));
    QCOMPARE(fromField->text(), QString::fromUtf8("/disks/café"));
    static_cast<QLineEdit*>(ControlById(&dialog, 102))->setText(QString::fromUtf8("/apps/né"));
    static_cast<QPushButton*>(ControlById(&dialog, install::kIdOkay))->click();
    QCOMPARE(from, std::string("/disks/caf\xE9"));
    // The changed field comes back as UTF-8, so é becomes C3 A9, while the untouched field above
    // keeps its single byte E9.
    QCOMPARE(to, std::string("/apps/n\xC3\xA9"));

    install::DiskWindow disk(nullptr, {"App - Disk query", "Enter Disk #2 ()"}, "/disks/caf\xE9");
    QCOMPARE(disk.Path(), std::string("/disks/caf\xE9"));
    // setText emits textChanged but not textEdited, so the change has to be noticed without
    // relying on keys typed by a user. Path() follows the field at once, with no click on the
    // button.
    static_cast<QLineEdit*>(ControlById(&disk, 103))->setText(QStringLiteral("/disks/two"));
    QCOMPARE(disk.Path(), std::string("/disks/two"));
}

QTEST_MAIN(SetupDialogsTest)
#include "setup_dialogs_test.moc"
