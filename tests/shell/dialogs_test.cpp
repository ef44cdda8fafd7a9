// The dialogs: the four question dialogs, the file dialogs, "Edit Script...", the
// About box and the help window with its document.
#include "base/number_text.h"
#include "engine/choice_names.h"
#include "program/commands.h"
#include "engine/function_list.h"
#include "engine/plot_pixel.h"
#include "palette/palette_table.h"
#include "waves/wave_shape.h"
#include "program/program.h"
#include "program/table_module.h"
#include "generators/registry.h"
#include "program/script.h"
#include "shell/dialogs.h"
#include "shell/file_dialogs.h"
#include "shell/help_viewer.h"
#include "shell/layout_units.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/my_button.h"
#include "shell/qt_host.h"
#include "shell/question_dialogs.h"
#include "shell/script_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace pixloom;
using namespace pixloom::shell;

namespace {

// Runs act on the next modal window of type W once it is up (a modal dialog's exec()
// does not return to the test until act has closed it).
template <class W>
void WhenModal(std::function<void(W*)> act) {
    // The timer has no parent, so each way out of its handler must both stop it and hand it to
    // deleteLater. It is polled because a modal dialog's exec() runs its own event loop, in which
    // timers still fire.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // The lambda holds its captures as constants, so the count lives behind a shared pointer,
    // which lets it grow from one tick to the next and frees it together with the connection.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        // The cast gives null both when no modal window is up and when the one on top is of
        // another type, so either case counts as one more try and the wait goes on.
        if (W* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopping comes before act, because act may run an event loop of its own and a
            // further tick there would start act a second time. Deletion is deferred because this
            // code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(w);
            // A failed check inside act must not leave the test waiting for ever.
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        } else if (++*tries > 6000) {
            // At 5 ms a tick, 6000 tries make a wait of about 30 seconds. After that the timer
            // goes away and act is never run, so the checks on whatever act should have stored are
            // what fail.
            timer->stop();
            timer->deleteLater();
            qWarning("no modal window came up");
        }
    });
    // This returns at once and act runs later, so call WhenModal before the call that opens the
    // dialog. Whatever act captures by reference or pointer must still exist by then.
    timer->start();
}

// Answers the next message box, remembering its caption and text.
struct SeenMessage {
    // The fields keep these starting values until a box has been seen, so a test that compares
    // them also notices that no box came up.
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
// The pointer is written from a later timer tick, so the SeenMessage must outlive the box. The
// copy is taken before accept(), because the code that opened the box may destroy it once it is
// closed.
void CloseNextMessage(SeenMessage* seen) {
    WhenModal<QMessageBox>([seen](QMessageBox* box) {
        *seen = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    });
}

// The result is null when the control with this id is not a W. The callers below use it mostly
// without a check, so the id and the type must belong together: 101 is a list in the two set
// dialogs but a text field in the size and number dialogs.
template <class W>
W* Control(const QWidget& dialog, int id) {
    return qobject_cast<W*>(DialogControl(&dialog, id));
}

// The click is delivered synchronously at the button's centre, so its handler has run by the time
// this returns and a test can read the dialog's result on the next line.
void Click(const QWidget& dialog, int id) {
    QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
}

// Selecting everything first makes the first key replace the old text. An empty text sends no keys
// at all, so the Delete key has to remove the selection instead. Going through keys also puts the
// field's length limit to work.
void Retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text.isEmpty() ? QString() : text);
    if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
}

// The mouse events go to the viewport, since that is the widget of an item view that receives them
// and visualItemRect() is in its coordinates. The dialog must be shown first and the row must
// exist. With twice set, a plain click precedes the double click, as with a real mouse.
void ClickRow(const QWidget& dialog, int row, bool twice = false) {
    auto* list = Control<QListWidget>(dialog, 101);
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Saves a picture of w into $PIXLOOM_SHOTS, when set, to look at.
void Shoot(QWidget& w, const char* name) {
    // An unset variable reads as an empty string, so ordinary runs return here without showing the
    // widget or writing a file.
    const QString dir = qEnvironmentVariable("PIXLOOM_SHOTS");
    if (dir.isEmpty()) return;
    w.show();
    // Pending show and layout events have to run before the grab, so that the picture has the
    // widget in its final arrangement.
    QCoreApplication::processEvents();
    w.grab().save(dir + "/" + name + ".png");
}

// One control of a dialog as its template places it.
struct Placed {
    // For a field, text is its starting content, for a button or static text its label. A list
    // leaves it empty, as its rows are checked against kNames instead.
    const char* kind;  // "list", "field", "button", or a static text: "left", "right"
    int id;            // 0 for the static texts
    const char* text;
    // These are dialog units, not pixels. Layouts turns them into pixels with the dialog's own
    // Units() before comparing, so the same numbers hold for any application font.
    int x, y, width, height;
};

// Tests pick these by row number, 0 being "last" and 1 being "mine", and Layouts expects three
// rows, so a change here reaches them too. The third name has 27 characters, which still fits the
// 29 bytes that the save dialog accepts.
std::vector<std::string> kNames = {"last", "mine", "a much longer set name here"};

// Labels may hold characters such as & or <, which the document must spell as entities; a field
// called "A & B" is looked for as "A &amp; B".
QString Html(const char* text) { return QString::fromUtf8(text).toHtmlEscaped(); }

// The parameter table of one function as the help document must hold it, made from
// the module's own tables.
QString ParameterTable(const ModuleTable& t) {
    // HelpDocument compares this text with the document character by character, so spacing and
    // line breaks count. There is no line break after the closing tag, because the one found there
    // belongs to the end marker.
    QString out =
        "<table class=\"parameters\">\n"
        "<tr><th>Field</th><th>Script key</th><th>Kind</th><th>Starts at</th></tr>\n";
    // Rows follow the order of the module's table: the fields first, then the mode box if there is
    // one, then the buttons. The document must keep the same order.
    for (const FieldRow& f : t.fields) {
        const bool integer = f.kind == FieldKind::Integer;
        QString kind = integer ? "integer" : "real";
        if (f.shared != SharedSetting::None) kind += ", program-wide";
        // An integer field starting at 20 is written "20", with no decimal part, while a real one
        // takes whatever spelling FormatReal gives it. A change to FormatReal can therefore make
        // the document out of date.
        const QString start = integer ? QString::number(static_cast<int>(f.initial))
                                      : QString::fromStdString(FormatReal(f.initial));
        // A null key marks a field that a script cannot set, and its cell gets plain words without
        // the code tags.
        const QString key = f.key ? "<code>" + Html(f.key) + "</code>" : QString("(panel only)");
        out += "<tr><td>" + Html(f.label) + "</td><td>" + key + "</td><td>" + kind + "</td><td>" + start +
               "</td></tr>\n";
    }
    // The box is optional, and a null pointer adds no row. Its items are the texts shown in the
    // list, and its names are the words written in scripts.
    if (const ModeBoxRow* m = t.modeBox) {
        QStringList items, names;
        for (const char* item : m->items) items << Html(item);
        for (const char* name : m->names) names << "<code>" + Html(name) + "</code>";
        const QString key =
            m->key ? "<code>" + Html(m->key) + "</code>: " + names.join(", ") : QString("(panel only)");
        // The starting value is shown as the item's text, not its index: with items A and B and an
        // initial index of 1, the last cell reads "B". value() gives an empty string for an index
        // outside the list.
        out += "<tr><td>" + Html(m->caption) + " (list: " + items.join(", ") + ")</td><td>" + key +
               "</td><td>mode</td><td>" + items.value(m->initial) + "</td></tr>\n";
    }
    // A button has no script key and no starting value, but the empty last cell is still written
    // so that the row has the table's four columns.
    for (const ButtonRow& b : t.buttons)
        out += "<tr><td>" + Html(b.caption) + "</td><td>(panel only)</td><td>button</td><td></td></tr>\n";
    return out + "</table>";
}

// The anchor of a function's section in the help document: "fn-matrix-3".
QString FunctionAnchor(QString name) { return "fn-" + name.toLower().replace(' ', '-'); }

}  // namespace

// QTest keeps each column's value in a variant, which needs the type registered. The macro has to
// stand at global scope, outside the unnamed namespace that holds Placed.
Q_DECLARE_METATYPE(std::vector<Placed>)

class DialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the first test and runs none of the others if it fails. Expected
    // positions are products of these base units, so a zero here would make the geometry checks
    // meaningless. The font is logged because pixel sizes depend on it.
    void initTestCase() {
        const DialogUnits u = DialogBaseUnits(QApplication::font());
        qInfo("application font %s: dialog base units bx = %d, by = %d",
              qPrintable(QApplication::font().toString()), u.bx, u.by);
        QVERIFY(u.bx > 0 && u.by > 0);
    }

    // Every dialog: caption, client size and each control's place, text and id, in
    // dialog units of the application font; the tab stops in template order.
    void Layouts_data() {
        // The "which" column selects the class that Layouts constructs. Static texts have no id,
        // so in "controls" they must stand in the order in which the dialog creates its labels;
        // controls with an id may stand anywhere.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<std::vector<Placed>>("controls");
        QTest::addColumn<QList<int>>("tabOrder");
        // The list is missing from the tab order, so the focus starts on Okay and the Tab key
        // moves between the two buttons only.
        QTest::newRow("load") << "load"
                              << "Choose Parameters to Load" << QSize(170, 124)
                              << std::vector<Placed>{{"list", 101, "", 10, 18, 88, 95},
                                                     {"left", 0, "Available Functions", 10, 9, 87, 8},
                                                     {"button", 1, "&Okay", 116, 17, 45, 12},
                                                     {"button", 2, "&Cancel", 116, 34, 45, 12}}
                              << QList<int>{1, 2};
        // Here the name field comes first in the tab order and so has the focus on opening. The
        // list is again no tab stop.
        QTest::newRow("save") << "save"
                              << "Enter Name to Save Parameters Under" << QSize(170, 145)
                              << std::vector<Placed>{{"field", 102, "", 34, 119, 65, 12},
                                                     {"list", 101, "", 10, 18, 88, 95},
                                                     {"button", 1, "&Okay", 116, 17, 45, 12},
                                                     {"button", 2, "&Cancel", 116, 34, 45, 12},
                                                     {"left", 0, "Available Functions", 10, 9, 87, 8},
                                                     {"left", 0, "Name", 10, 121, 21, 8}}
                              << QList<int>{102, 1, 2};
        // The texts 320 and 200 are the sizes that Layouts passes to the constructor, so both
        // places change together.
        QTest::newRow("attributes") << "attributes"
                                    << "Image Attributes" << QSize(177, 51)
                                    << std::vector<Placed>{{"right", 0, "Image Width", 8, 12, 44, 8},
                                                           {"field", 101, "320", 54, 10, 32, 12},
                                                           {"right", 0, "Image Height", 8, 30, 44, 8},
                                                           {"field", 102, "200", 54, 28, 32, 12},
                                                           {"button", 1, "&Okay", 122, 7, 40, 12},
                                                           {"button", 2, "&Cancel", 122, 27, 40, 12}}
                                    << QList<int>{101, 102, 1, 2};
        // The caption, the label "Value" and the number 2292 are constructor arguments in Layouts,
        // not fixed texts of the dialog.
        QTest::newRow("number") << "number"
                                << "Fractal Palette Seed" << QSize(117, 51)
                                << std::vector<Placed>{{"field", 101, "2292", 34, 9, 53, 12},
                                                       {"button", 1, "&Okay", 10, 31, 40, 12},
                                                       {"button", 2, "&Cancel", 66, 31, 40, 12},
                                                       {"right", 0, "Value", 9, 11, 21, 8}}
                                << QList<int>{101, 1, 2};
    }
    void Layouts() {
        QFETCH(QString, which);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(std::vector<Placed>, controls);
        QFETCH(QList<int>, tabOrder);
        // A "which" value that matches none of the four names would leave this null, so a new data
        // row needs a branch here as well.
        std::unique_ptr<QuestionDialog> d;
        if (which == "load") d = std::make_unique<ChooseSetDialog>(nullptr, kNames);
        if (which == "save") d = std::make_unique<SaveSetDialog>(nullptr, kNames);
        if (which == "attributes") d = std::make_unique<ImageAttributesDialog>(nullptr, 320, 200);
        if (which == "number")
            d = std::make_unique<ValueInputDialog>(nullptr, "Fractal Palette Seed", "Value", 2292);
        const DialogUnits& u = d->Units();
        QCOMPARE(d->windowTitle(), caption);
        // Only the size and number dialogs have a default button; Enter is Okay in all.
        QCOMPARE(Control<QPushButton>(*d, 1)->isDefault(), which == "attributes" || which == "number");
        // As wide as the template, or as the caption needs where it is longer.
        QCOMPARE(d->size(), QSize(std::max(u.X(size.width()), QuestionDialog::CaptionWidth(caption)),
                                  u.Y(size.height())));

        // Sibling children come back in the order they were created, which is what pairs each
        // label with the next static text in the table.
        const QList<QLabel*> labels = d->findChildren<QLabel*>();
        int statics = 0;
        for (const Placed& c : controls) {
            const QRect want = u.Rect(c.x, c.y, c.width, c.height);
            const QString kind = c.kind;
            // value() gives null instead of reading past the end when the dialog has too few
            // labels, and the check below then fails with the control's kind and id.
            QWidget* w = c.id ? DialogControl(d.get(), c.id) : labels.value(statics++);
            QVERIFY2(w, qPrintable(kind + " " + QString::number(c.id)));
            if (kind == "left" || kind == "right") {
                // A static text may grow away from the edge it is aligned to.
                auto* label = qobject_cast<QLabel*>(w);
                QCOMPARE(label->text(), QString(c.text));
                // The aligned edge is the fixed one. "Image Width" at x 8 and width 44 is
                // right-aligned, so its right edge stays at 52 dialog units and a longer text
                // moves only its left edge; for a left-aligned text it is the other way round.
                const bool right = kind == "right";
                QCOMPARE(bool(label->alignment() & Qt::AlignRight), right);
                QCOMPARE(right ? w->geometry().right() : w->geometry().left(),
                         right ? want.right() : want.left());
                QCOMPARE(w->y(), want.y());
                QCOMPARE(w->height(), want.height());
                // The label is never narrower than the template asks, and must be wide enough for
                // its text unless it has already grown as far as the dialog's left edge.
                QVERIFY(w->width() >= want.width());
                QVERIFY(w->width() >= label->sizeHint().width() || w->x() == 0);
            } else {
                QCOMPARE(w->geometry(), want);
            }
            if (kind == "field") QCOMPARE(qobject_cast<QLineEdit*>(w)->text(), QString(c.text));
            if (kind == "button") QCOMPARE(qobject_cast<QPushButton*>(w)->text(), QString(c.text));
            if (kind == "list") {
                auto* list = qobject_cast<QListWidget*>(w);
                QCOMPARE(list->count(), 3);
                for (int i = 0; i < 3; ++i)
                    QCOMPARE(list->item(i)->text(), QString::fromStdString(kNames[static_cast<size_t>(i)]));
            }
        }
        // Each static text of the table has used up one label, so equal counts show that the
        // dialog has no label that the table leaves out.
        QCOMPARE(statics, static_cast<int>(labels.size()));

        // The tab stops, from the first one round to it again; the first has the focus.
        d->show();
        // Qt reports a focus widget only for the active window, so the checks below have to wait
        // for activation.
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QWidget* first = DialogControl(d.get(), tabOrder.front());
        QCOMPARE(QApplication::focusWidget(), first);
        QList<int> seen;
        QWidget* w = first;
        // The condition is tested at the end because w equals first at the start. For the save
        // dialog this collects 102, 1, 2 and stops on returning to 102. The limit of 10 ends the
        // walk if the focus never comes back to the first control.
        do {
            seen << w->property("controlId").toInt();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
        } while (w != first && seen.size() < 10);
        QCOMPARE(seen, tabOrder);
        Shoot(*d, qPrintable("dialog-" + which));
    }

    // A dialog opens at its place in the owner's client area.
    void PlacedOnOwner() {
        QWidget owner;
        owner.setGeometry(120, 90, 600, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        ValueInputDialog d(&owner, "Noise Wave Seed", "Value", 20);
        d.show();
        // The offset is 105 by 81 dialog units, measured in the dialog's own font and added to the
        // owner's client origin in screen coordinates.
        QCOMPARE(d.pos(), owner.mapToGlobal(QPoint(0, 0)) + QPoint(d.Units().X(105), d.Units().Y(81)));
        d.hide();
        // A main window's client area lies below its menu bar.
        QMainWindow main;
        // The bar needs a menu to take up height. The check on the central widget's y further down
        // makes sure it did; otherwise the window's origin and the client area's origin would
        // coincide and the test could not tell them apart.
        main.menuBar()->addMenu("&File");
        main.setCentralWidget(new QWidget);
        main.setGeometry(120, 90, 600, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.centralWidget()->y() > 0);
        ImageAttributesDialog a(&main, 320, 200);
        a.show();
        QCOMPARE(a.pos(),
                 main.centralWidget()->mapToGlobal(QPoint(0, 0)) + QPoint(a.Units().X(96), a.Units().Y(74)));
    }

    // "Choose Parameters to Load": Okay needs a row; a double click chooses at once.
    void ChooseSet() {
        {
            ChooseSetDialog d(nullptr, kNames);
            d.show();
            // Okay is pressed with no row picked. The dialog closes all the same, but with the
            // result of a cancelled one.
            Click(d, kIdOkay);
            QCOMPARE(d.result(), int(QDialog::Rejected));  // no row: as Cancel
        }
        {
            ChooseSetDialog d(nullptr, kNames);
            d.show();
            ClickRow(d, 1);
            Click(d, kIdOkay);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.Chosen(), std::string("mine"));
        }
        {
            // Enter in the list is Okay, though Okay is no default button.
            ChooseSetDialog d(nullptr, kNames);
            d.show();
            ClickRow(d, 1);
            QTest::keyClick(Control<QListWidget>(d, 101), Qt::Key_Return);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.Chosen(), std::string("mine"));
        }
        {
            ChooseSetDialog d(nullptr, kNames);
            d.show();
            // The double click alone closes the dialog with the third row chosen; Okay is not
            // pressed.
            ClickRow(d, 2, true);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.Chosen(), kNames[2]);
        }
        {
            ChooseSetDialog d(nullptr, kNames);
            d.show();
            // A picked row does not count once Cancel is pressed.
            ClickRow(d, 0);
            Click(d, kIdCancel);
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        // Through the program's call: nothing to choose from shows nothing.
        QCOMPARE(AskSetToLoad(nullptr, {}), std::nullopt);
        // This has to be set up before AskSetToLoad, which does not return until its dialog is
        // closed. The call with no names just above has no such helper, so it must return without
        // opening anything.
        WhenModal<ChooseSetDialog>([](ChooseSetDialog* d) {
            ClickRow(*d, 0);
            Click(*d, kIdOkay);
        });
        QCOMPARE(AskSetToLoad(nullptr, kNames), std::optional<std::string>("last"));
    }

    // "Enter Name to Save Parameters Under": a picked row fills the name; Okay gives the
    // name (at most 29 characters), an empty one included; Cancel gives nothing.
    void SaveSet() {
        {
            SaveSetDialog d(nullptr, kNames);
            d.show();
            QCOMPARE(Control<QLineEdit>(d, 102)->text(), QString());
            ClickRow(d, 1);
            QCOMPARE(Control<QLineEdit>(d, 102)->text(), QString("mine"));
            // The next click lands on the row that is already selected, so no selection change
            // happens, and the click itself has to put "mine" back over the typed text.
            Retype(Control<QLineEdit>(d, 102), "other");
            ClickRow(d, 1);  // the same row again: its name again
            QCOMPARE(Control<QLineEdit>(d, 102)->text(), QString("mine"));
            Click(d, kIdOkay);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.Chosen(), std::string("mine"));
        }
        // At most 29 bytes, typed or read back; a character never cut in two.
        for (const QChar c : {QChar('n'), QChar(0xe4)}) {
            // The limit counts UTF-8 bytes. An "n" takes one byte, so 29 of the 40 typed fit. The
            // other character takes two, so 14 fit in 28 bytes and a fifteenth would need 30.
            SaveSetDialog d(nullptr, kNames);
            d.show();
            for (int i = 0; i < 40; ++i) {  // typed one key at a time, as a keyboard does
                // The character travels as the event's text with no particular key code, which
                // lets one loop type both the plain and the accented letter.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(Control<QLineEdit>(d, 102), &key);
            }
            QTest::keyClick(Control<QLineEdit>(d, 102), Qt::Key_Return);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            const QString stored = c == 'n' ? QString(29, c) : QString(14, c);
            QCOMPARE(Control<QLineEdit>(d, 102)->text(), stored);
            QCOMPARE(d.Chosen(), stored.toStdString());
        }
        {
            const std::string u = "\xc3\xa4";  // one character, two bytes
            // The name is 2 + 14 + 7 * 2 = 30 bytes long, one more than allowed. A cut at byte 29
            // would split the last character, so it is dropped whole and 28 bytes remain, with six
            // of the seven accented letters.
            SaveSetDialog d(nullptr, {"ab" + std::string(14, 'x') + u + u + u + u + u + u + u});
            d.show();
            ClickRow(d, 0);  // a name stored by a script, longer than the field takes
            Click(d, kIdOkay);
            QCOMPARE(d.Chosen(), "ab" + std::string(14, 'x') + u + u + u + u + u + u);
        }
        // Okay on an untouched dialog gives an optional that holds an empty string, which callers
        // must tell apart from the empty optional that Cancel gives.
        WhenModal<SaveSetDialog>([](SaveSetDialog* d) { Click(*d, kIdOkay); });
        QCOMPARE(AskSetToSave(nullptr, kNames), std::optional<std::string>(""));
        WhenModal<SaveSetDialog>([](SaveSetDialog* d) {
            ClickRow(*d, 0);
            Click(*d, kIdCancel);
        });
        QCOMPARE(AskSetToSave(nullptr, kNames), std::nullopt);
    }

    // "Image Attributes" hands back the texts as typed (at most 19 characters); Cancel
    // gives nothing.
    void ImageAttributes() {
        WhenModal<ImageAttributesDialog>([](ImageAttributesDialog* d) {
            Retype(Control<QLineEdit>(*d, 101), "");
            // 24 digits are typed and the field keeps the first 19. The width is left empty on
            // purpose: the dialog does not judge the texts, so turning them into numbers is up to
            // the caller.
            Retype(Control<QLineEdit>(*d, 102), "123456789012345678901234");
            Click(*d, kIdOkay);
        });
        const std::optional<SizeTexts> texts = AskImageAttributes(nullptr, 320, 200);
        QVERIFY(texts);
        QCOMPARE(texts->width, std::string());
        QCOMPARE(texts->height, std::string("1234567890123456789"));
        WhenModal<ImageAttributesDialog>([](ImageAttributesDialog* d) {
            Retype(Control<QLineEdit>(*d, 101), "64");
            Click(*d, kIdCancel);
        });
        QVERIFY(!AskImageAttributes(nullptr, 320, 200));
    }

    // "Value Input": the question is the caption; the text is read as a sign and digits.
    void ValueInput_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("as shown") << QString() << 20;
        // Reading stops at the first character that is not a digit, so the x is ignored and -12
        // remains. With no digits at all, as in the next two rows, the value is 0.
        QTest::newRow("negative") << "-12x" << -12;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // The eighteen zeros and the 1 make up the 19 characters that count; the digits 2345 come
        // after the limit, so the value is 1 and not 12345.
        QTest::newRow("19 characters read") << "00000000000000000012345" << 1;
    }
    void ValueInput() {
        QFETCH(QString, typed);
        QFETCH(int, value);
        // The row's name decides, because the typed text of "as shown" is just as empty as that of
        // "empty". One leaves the 20 in place, the other deletes it.
        const bool keep = QTest::currentDataTag() == QByteArray("as shown");
        // A failed comparison in here leaves only this lambda. WhenModal then rejects the dialog,
        // so AskNumber returns and the outer comparison runs.
        WhenModal<ValueInputDialog>([typed, keep](ValueInputDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Noise Wave Seed"));
            QCOMPARE(Control<QLineEdit>(*d, 101)->text(), QString("20"));
            if (!keep) Retype(Control<QLineEdit>(*d, 101), typed);
            QTest::keyClick(Control<QLineEdit>(*d, 101), Qt::Key_Return);
        });
        QCOMPARE(AskNumber(nullptr, "Noise Wave Seed", "Value", 20), std::optional<int>(value));
    }
    void ValueInputCancel() {
        WhenModal<ValueInputDialog>([](ValueInputDialog* d) {
            Retype(Control<QLineEdit>(*d, 101), "77");
            QTest::keyClick(Control<QLineEdit>(*d, 101), Qt::Key_Escape);
        });
        QCOMPARE(AskNumber(nullptr, "Fractal Palette Seed", "Value", 5), std::nullopt);
    }

    // Where a file dialog starts: the folder before the last "/", else the current
    // folder; a save dialog offers the rest as the name.
    void StartFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("saveName");
        // Paths without a folder and relative folders are resolved against the current folder, so
        // the expected values are built from it instead of being written out.
        const QString cwd = QDir::currentPath();
        QTest::newRow("first Save Image") << "test.bmp" << cwd << "test.bmp";
        QTest::newRow("after loading a file") << "/img/A.BMP"
                                              << "/img"
                                              << "A.BMP";
        QTest::newRow("relative folder") << "out/wave.pxs" << cwd + "/out"
                                         << "wave.pxs";
        // Nothing stands before the only slash, yet the folder must be "/" and not an empty text,
        // which would mean the current folder.
        QTest::newRow("root") << "/x.pal"
                              << "/"
                              << "x.pal";
        QTest::newRow("folder only") << "/img/"
                                     << "/img"
                                     << "";
        QTest::newRow("nothing remembered") << "" << cwd << "";
    }
    void StartFolder() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, saveName);
        // The same path is asked for both kinds: the folder must agree, and only the save dialog
        // takes over the last part as a suggested name.
        const FileDialogStart open = StartOf(path.toStdString(), FileDialogKind::Open);
        const FileDialogStart save = StartOf(path.toStdString(), FileDialogKind::Save);
        QCOMPARE(QString::fromStdString(open.folder), folder);
        QCOMPARE(QString::fromStdString(save.folder), folder);
        QCOMPARE(QString::fromStdString(open.name), QString());
        QCOMPARE(QString::fromStdString(save.name), saveName);
    }

    // The dialogs' titles and filter texts as the user sees them; the patterns filter.
    void FileDialogFilters_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QStringList>("listed");
        // The text shown to the user and the pattern that filters are separate lists, paired by
        // position. A shown text may mention a pattern or not, and its runs of spaces or its tab
        // must arrive unchanged. "listed" goes by the first pattern, the one selected on opening.
        QTest::newRow("Save Image") << "Save Image" << QStringList{"Bitmaps        *.BMP", "PCX files"}
                                    << QStringList{"*.BMP", "*.PCX"} << QStringList{"A.BMP", "b.bmp"};
        QTest::newRow("Edit Script") << "Edit Pixloom Script" << QStringList{"Pixloom Scripts\t*.pxs"}
                                     << QStringList{"*.pxs"} << QStringList{"C.PXS", "d.pxs"};
        QTest::newRow("Load Palette")
            << "Load Palette" << QStringList{"Palette Files"} << QStringList{"*.pal"} << QStringList{"e.pal"};
    }
    void FileDialogFilters() {
        QFETCH(QString, title);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, patterns);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        for (const char* name : {"A.BMP", "b.bmp", "C.PXS", "d.pxs", "e.pal", "f.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The file "x" does not exist; its path only makes the dialog start in the temporary
        // folder.
        FileQuestion q{title.toStdString(), {}, {}, dir.filePath("x").toStdString()};
        for (const QString& f : filters) q.filters.push_back(f.toStdString());
        for (const QString& p : patterns) q.patterns.push_back(p.toStdString());
        FileDialog d(nullptr, q, FileDialogKind::Open);
        d.show();
        QCOMPARE(d.windowTitle(), title);
        // These object names belong to the widgets of Qt's own file dialog, so they are found only
        // while FileDialog uses that one and not the platform's native dialog.
        auto* combo = d.findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(combo);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
        QCOMPARE(shown, filters);
        QCOMPARE(combo->currentIndex(), 0);
        // Both sides are made canonical because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir(d.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());

        // The list shows what the filter matches, whatever the case of the name.
        auto* view = d.findChild<QListView*>("listView");
        QVERIFY(view);
        // The rows are read afresh at each call, so the comparison below can repeat it until the
        // folder has loaded. Sorting takes the view's order out of the check; capitals come before
        // small letters, hence "A.BMP" before "b.bmp".
        const auto visible = [view] {
            QStringList names;
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                names << view->model()->index(r, 0, view->rootIndex()).data().toString();
            names.sort();
            return names;
        };
        QTRY_COMPARE_WITH_TIMEOUT(visible(), listed, 30000);  // the list loads on a thread
        Shoot(d, qPrintable("file-" + title.replace(' ', '-')));
    }

    // Open: the file must exist. Save: its folder must exist; no question before
    // replacing, and an extension added only by the PNG and GIF filters.
    void FileDialogExistence() {
        QTemporaryDir dir;
        QFile existing(dir.filePath("OLD.PXS"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        const FileQuestion q{
            "Load Script", {"Pixloom Scripts"}, {"*.pxs"}, dir.filePath("x.pxs").toStdString()};
        // Setting the text and calling accept() stands for typing a name and pressing the button.
        // The checks that may refuse the name run inside accept().
        const auto typeAndAccept = [](FileDialog* d, const QString& name) {
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit);
            edit->setText(name);
            d->accept();
        };
        {
            FileDialog d(nullptr, q, FileDialogKind::Open);
            d.open();
            SeenMessage seen;
            // The message opens inside accept() and blocks there, so what closes it must be
            // waiting beforehand. Afterwards the file dialog is still open, and the same one takes
            // the second name.
            CloseNextMessage(&seen);
            typeAndAccept(&d, "missing.pxs");
            QVERIFY(d.isVisible());
            QVERIFY(seen.text.contains("missing.pxs"));
            typeAndAccept(&d, "OLD.PXS");
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(QString::fromStdString(d.Chosen()), dir.filePath("OLD.PXS"));
        }
        {
            FileDialog d(nullptr, q, FileDialogKind::Save);
            d.open();
            QCOMPARE(d.findChild<QLineEdit*>("fileNameEdit")->text(), QString("x.pxs"));
            SeenMessage seen;
            CloseNextMessage(&seen);
            typeAndAccept(&d, "nosuchfolder/new");
            QVERIFY(d.isVisible());
            // The message about the missing folder carries the file dialog's title, not a general
            // one.
            QCOMPARE(seen.caption, QString("Load Script"));
            typeAndAccept(&d, "new");
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(QString::fromStdString(d.Chosen()), dir.filePath("new"));
        }
        {
            FileDialog d(nullptr, q, FileDialogKind::Save);
            d.open();
            // Nothing stands ready to close a message box here, so a question about replacing the
            // file would hold the test up.
            typeAndAccept(&d, "OLD.PXS");  // replaced without a question
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // The PNG and GIF filters add their extension unless the name has it, in any case.
        struct Case {
            FileQuestion q;
            int filter;
            QString typed, chosen;
        };
        const FileQuestion image{"Save Image",
                                 {"Bitmaps        *.BMP", "PCX files", "PNG files"},
                                 {"*.BMP", "*.PCX", "*.PNG"},
                                 dir.filePath("x").toStdString()};
        // The path ends in a slash, so the dialog starts in the temporary folder without
        // suggesting a name.
        const FileQuestion cycle{
            "Save Colour Cycle", {"GIF files"}, {"*.GIF"}, (dir.path() + "/").toStdString()};
        for (const Case& c :
             {Case{image, 0, "pic", "pic"}, Case{image, 1, "pic", "pic"}, Case{image, 2, "pic", "pic.png"},
              Case{image, 2, "pic.PnG", "pic.PnG"}, Case{cycle, 0, "cycle", "cycle.gif"}}) {
            FileDialog d(nullptr, c.q, FileDialogKind::Save);
            // The filter has to be chosen before accept(), since it decides about the extension:
            // "pic" stays "pic" under the first two filters and becomes "pic.png" under the third,
            // while "pic.PnG" already has it and keeps its spelling.
            d.selectNameFilter(d.nameFilters().at(c.filter));
            d.open();
            typeAndAccept(&d, c.typed);
            QCOMPARE(QString::fromStdString(d.Chosen()), dir.filePath(c.chosen));
        }
        WhenModal<FileDialog>([](FileDialog* d) { d->reject(); });
        QCOMPARE(AskOpenFile(nullptr, q), std::nullopt);
    }

    // "Edit Script...": the last name component upper-cased, ".PXS" added when missing.
    void ScriptName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("name");
        QTest::newRow("bare name") << "/d/test"
                                   << "/d/TEST.PXS";
        QTest::newRow("lower extension") << "/d/old.pxs"
                                         << "/d/OLD.PXS";
        QTest::newRow("extension kept") << "/d/Keep.PXS"
                                        << "/d/KEEP.PXS";
        QTest::newRow("folders as written") << "/Home/My Dir/wave"
                                            << "/Home/My Dir/WAVE.PXS";
        // Only .PXS counts as the extension. Another one is treated as part of the name, so it is
        // upper-cased and .PXS is added after it.
        QTest::newRow("other extension") << "/d/a.txt"
                                         << "/d/A.TXT.PXS";
    }
    void ScriptName() {
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(ScriptFileName(chosen.toStdString())), name);
    }

    // An existing script is opened whatever the case of its name; only a name that no
    // file has, in any case, becomes a new script.
    void ScriptToEditFindsTheExistingScript() {
        QTemporaryDir dir;
        // The two spellings of "both" must be separate files, so this needs a file system that
        // distinguishes case. The count of 5 at the end relies on that too.
        for (const char* name : {"esc2.pxs", "Mixed.Pxs", "both.pxs", "BOTH.PXS", "notes"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A file named exactly as typed wins, so "both.pxs" opens itself although BOTH.PXS exists,
        // and "notes" opens without an extension. Otherwise the upper-cased name with .PXS is
        // looked for, so "both" opens BOTH.PXS, and then any other spelling of it, so "mixed"
        // opens Mixed.Pxs.
        const struct {
            const char *typed, *opened;
        } cases[] = {
            {"esc2.pxs", "esc2.pxs"}, {"esc2", "esc2.pxs"}, {"ESC2.PXS", "esc2.pxs"}, {"mixed", "Mixed.Pxs"},
            {"both.pxs", "both.pxs"}, {"both", "BOTH.PXS"}, {"notes", "notes"},       {"new", "NEW.PXS"},
        };
        for (const auto& c : cases)
            QCOMPARE(QString::fromStdString(ScriptToEdit(dir.filePath(c.typed).toStdString())),
                     dir.filePath(c.opened));
        // Finding the name for a new script must not create the file; that is left to the whole
        // command, tested in EditScript.
        QVERIFY(!QFileInfo::exists(dir.filePath("NEW.PXS")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 5);
    }

    // Which editor is started: the desktop's opener first, a terminal editor last.
    void EditorChoice_data() {
        QTest::addColumn<QString>("textApp");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("command");  // desktop app, or program and arguments; empty: none
        const QStringList terminal{"x-terminal-emulator"};
        // The desktop's application is taken even though a terminal and an editor are available
        // too, and it is named without any arguments.
        QTest::newRow("desktop's text editor") << "org.gnome.TextEditor.desktop" << terminal << "vi"
                                               << "" << QStringList{"org.gnome.TextEditor.desktop"};
        // If Pixloom is itself the desktop's choice for text, opening the script that way would
        // only lead back to it, so the search goes on to the terminal.
        QTest::newRow("not Pixloom itself")
            << "org.pixloom.Pixloom.desktop" << terminal << "vi"
            << "" << QStringList{"/bin/x-terminal-emulator", "-e", "vi", "/s/T.PXS"};
        // The variable may hold arguments: it is split at spaces, with leading and repeated ones
        // dropped, so " emacs  -nw" gives two words. It also comes before the other variable's
        // "nano".
        QTest::newRow("visual in a terminal")
            << "" << terminal << " emacs  -nw"
            << "nano" << QStringList{"/bin/x-terminal-emulator", "-e", "emacs", "-nw", "/s/T.PXS"};
        QTest::newRow("editor in a terminal")
            << "" << terminal << ""
            << "nano" << QStringList{"/bin/x-terminal-emulator", "-e", "nano", "/s/T.PXS"};
        // A terminal editor needs a terminal to run in, so a named editor alone gives no command.
        QTest::newRow("no terminal") << "" << QStringList{} << "vi"
                                     << "vi" << QStringList{};
        QTest::newRow("no editor named") << "" << terminal << ""
                                         << "" << QStringList{};
    }
    void EditorChoice() {
        QFETCH(QString, textApp);
        QFETCH(QStringList, programs);
        QFETCH(QString, visual);
        QFETCH(QString, editor);
        QFETCH(QStringList, command);
        // This stands in for the search of the program path: it finds exactly the programs of the
        // data row, so the result does not depend on what is installed.
        const auto find = [&](const QString& name) {
            return programs.contains(name) ? "/bin/" + name : QString();
        };
        const std::optional<EditorCommand> got = TextEditorCommand("/s/T.PXS", textApp, find, visual, editor);
        if (command.isEmpty()) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QCOMPARE(got->file, QString("/s/T.PXS"));
        // A command is either a desktop application or a program with arguments, and the data
        // column holds whichever applies in one list.
        if (!got->desktopApp.isEmpty())
            QCOMPARE(QStringList{got->desktopApp}, command);
        else
            QCOMPARE(QStringList{got->program} + got->arguments, command);
    }

    // The whole command: the dialog, the name, the file made for a new script (an old
    // one untouched) and the editor started on it.
    void EditScript() {
        QTemporaryDir dir;
        QFile old(dir.filePath("OLD.PXS"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("/clouds\n");
        old.close();
        // Some editor is always found: a terminal one at least.
        QFile terminal(dir.filePath("x-terminal-emulator"));
        // The file may stay empty because the launcher is replaced below and never runs it. It
        // only has to be found on the path, for which it must be executable.
        QVERIFY(terminal.open(QIODevice::WriteOnly));
        terminal.close();
        terminal.setPermissions(terminal.permissions() | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH"), visual = qgetenv("VISUAL");
        // The temporary folder goes first, so its terminal is found before an installed one. The
        // environment belongs to the whole process, which is why the old path is kept and put back
        // at the end.
        qputenv("PATH", dir.path().toLocal8Bit() + ":" + path);
        qputenv("VISUAL", "vi");
        std::vector<EditorCommand> started;
        // The replacement only records the command and reports success. It refers to a local
        // vector, so the previous launcher must be back in place before this function ends.
        const Launcher previous = SetLauncher([&](const EditorCommand& c, QString*) {
            started.push_back(c);
            return true;
        });
        // EditScript updates this path, and the next dialog suggests its last part: the first
        // round offers "earlier.pxs" and the second "TEST.PXS", the script made in the first.
        std::string scriptPath = dir.filePath("earlier.pxs").toStdString();
        for (const char* typed : {"test", "old.pxs"}) {
            WhenModal<FileDialog>([typed](FileDialog* d) {
                QCOMPARE(d->windowTitle(), QString("Edit Pixloom Script"));
                QCOMPARE(d->findChild<QComboBox*>("fileTypeCombo")->currentText(),
                         QString("Pixloom Scripts\t*.pxs"));
                auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
                QCOMPARE(edit->text(), QString(QByteArray(typed) == "test" ? "earlier.pxs" : "TEST.PXS"));
                d->findChild<QListView*>("listView")->clearSelection();  // as typing does
                edit->setText(typed);
                d->accept();
            });
            // The qualification is needed because this test method has the same name and would
            // hide the function.
            QVERIFY(shell::EditScript(nullptr, scriptPath));
        }
        QCOMPARE(started.size(), size_t(2));
        QCOMPARE(started[0].file, dir.filePath("TEST.PXS"));
        QCOMPARE(started[1].file, dir.filePath("OLD.PXS"));
        QCOMPARE(QString::fromStdString(scriptPath), dir.filePath("OLD.PXS"));
        QVERIFY(QFileInfo(dir.filePath("TEST.PXS")).isFile());
        // A new script starts as an empty file. The old one is read back below to show that
        // opening it did not empty it as well.
        QCOMPARE(QFileInfo(dir.filePath("TEST.PXS")).size(), 0);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("/clouds\n"));

        // Cancelled: nothing changes and nothing starts.
        WhenModal<FileDialog>([](FileDialog* d) { d->reject(); });
        QVERIFY(!shell::EditScript(nullptr, scriptPath));
        QCOMPARE(QString::fromStdString(scriptPath), dir.filePath("OLD.PXS"));
        QCOMPARE(started.size(), size_t(2));

        // An editor that cannot be started is reported.
        SetLauncher([](const EditorCommand&, QString* error) {
            *error = "it said no";
            return false;
        });
        SeenMessage seen;
        CloseNextMessage(&seen);
        QVERIFY(!OpenInTextEditor(nullptr, dir.filePath("OLD.PXS").toStdString()));
        QCOMPARE(seen.caption, QString("Error"));
        QCOMPARE(seen.text, "Can't open \"" + dir.filePath("OLD.PXS") + "\" in a text editor: it said no");
        SetLauncher(previous);
        qputenv("PATH", path);
        qputenv("VISUAL", visual);
    }

    // The real launcher refuses what it cannot start, and says why.
    void EditorFailure() {
        QString error;
        QVERIFY(!StartEditor({"no-such-pixloom-editor.desktop", {}, {}, "/tmp/T.PXS"}, &error));
        QVERIFY(error.contains("no-such-pixloom-editor.desktop"));
        // Without clearing, the message of the first failure would satisfy the last check even if
        // the second one gave no reason.
        error.clear();
        // The values stand for the desktop application, the program, its arguments and the file.
        // An empty first one selects the way through the program.
        QVERIFY(!StartEditor({{}, "/no/such/pixloom-program", {"/tmp/T.PXS"}, "/tmp/T.PXS"}, &error));
        QVERIFY(!error.isEmpty());
    }

    // A message shows its text as it is: a script line or a file name that looks like
    // markup is not rendered as such.
    void MessagesArePlainText() {
        QtHost host;
        const std::string text = "Line 3: \"!Save <b>bold</b>\": unknown command";
        // This starts as something other than the expected value, so the comparison fails if no
        // box is ever seen.
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        // Capturing local variables by reference is fine here because ShowMessage does not return
        // before the box is closed.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            format = box->textFormat();
            shown = box->text();
            box->accept();
        });
        host.ShowMessage(text, "Script", MessageButtons::Ok, MessageIcon::Warning);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, QString::fromStdString(text));
    }

    void About() {
        SeenMessage seen;
        CloseNextMessage(&seen);
        ShowAbout(nullptr);
        QCOMPARE(seen.caption, QString("Pixloom 1.0"));
        QCOMPARE(seen.text, QString("Pixloom v1.0"));
        QCOMPARE(seen.icon, QMessageBox::Information);
    }

    // The help window: one, showing the document at its index.
    void HelpWindow() {
        // Unlike the dialogs, the help window does not block, so it can be examined right after
        // the call.
        ShowHelp(nullptr);
        HelpViewer* viewer = HelpViewer::Current();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->Browser()->source().toString(), QString(HelpViewer::kDocument));
        QVERIFY(viewer->Browser()->document()->toPlainText().contains("Pixloom Help"));
        QScrollBar* bar = viewer->Browser()->verticalScrollBar();
        const int index = bar->value();
        // The document must reach well beyond its index; otherwise scrolling to the end would
        // hardly move it, and the return to the index below would prove nothing.
        QVERIFY(bar->maximum() > index + 100);
        bar->setValue(bar->maximum());
        // A second call must reuse the open window and bring it back to the index, not leave it
        // where the reader had scrolled to.
        ShowHelp(nullptr);
        QCOMPARE(HelpViewer::Current(), viewer);
        QCOMPARE(bar->value(), index);
        Shoot(*viewer, "help");
        viewer->close();
    }

    // The document describes every function with exactly its tables' fields, keys,
    // modes and buttons, and every script command and name.
    void HelpDocument() {
        const QString doc = HelpViewer::Document();
        QVERIFY(!doc.isEmpty());
        QTemporaryDir dir;
        QtHost qtHost;
        Program p(qtHost);
        // Pointing the settings into the temporary folder before the modules are installed keeps
        // the test away from the user's own file.
        p.settingsPath = dir.filePath("pixloom.ini").toStdString();
        InstallModules(p);
        QString wanted;  // printed when the document is out of date, to paste in
        bool stale = false;
        for (int n = 1; n <= kFunctionRows; ++n) {
            // The numbers run from 1 to kFunctionRows inclusive, but not every row is a function;
            // those that are not have no section to look for.
            if (!IsFunction(n)) continue;
            auto* m = dynamic_cast<TableModule*>(p.Module(n));
            QVERIFY(m);
            // The name is a view, which need not end in a zero byte, so its length is passed along
            // in the conversion.
            const std::string_view listed = FunctionName(n);
            const QString name = QString::fromUtf8(listed.data(), static_cast<qsizetype>(listed.size()));
            const QString begin = "<!-- parameters: " + name + " -->\n";
            const QString table = ParameterTable(m->Table());
            // The text is gathered for every function, including those that match, so that the
            // file written on failure holds the full set of tables.
            wanted += begin + table + "\n<!-- end parameters -->\n";
            const qsizetype at = doc.indexOf(begin);
            const qsizetype end = doc.indexOf("\n<!-- end parameters -->", at);
            // The missing markers are tested first, since the positions mean nothing without them.
            // What lies between them must equal the table exactly; the line break before the end
            // marker is part of the search text and so not part of the comparison.
            if (at < 0 || end < 0 || doc.mid(at + begin.size(), end - at - begin.size()) != table) {
                qWarning("help: the parameters of %s differ from the module's tables", qPrintable(name));
                // The loop goes on after a difference, so one run reports each function that needs
                // work instead of just the first.
                stale = true;
            }
            if (!doc.contains("<a name=\"" + FunctionAnchor(name) + "\">")) {
                qWarning("help: no section for %s", qPrintable(name));
                stale = true;
            }
        }
        if (stale) {
            QFile out(QDir::current().filePath("help-parameters.html"));
            if (out.open(QIODevice::WriteOnly)) out.write(wanted.toUtf8());
            QFAIL(qPrintable("the help document is out of date; the tables' text is in " + out.fileName()));
        }
        // Every link inside the document leads to an anchor of it.
        static const QRegularExpression link("href=\"#([^\"]+)\"");
        int links = 0;
        // The loop header does the counting, one for each link found. The count is used afterwards
        // to make sure the pattern matched at all: with no matches the loop would pass without
        // checking anything.
        for (auto m = link.globalMatch(doc); m.hasNext(); ++links) {
            const QString target = m.next().captured(1);
            QVERIFY2(doc.contains("<a name=\"" + target + "\">"), qPrintable(target));
        }
        QVERIFY(links > kFunctionRows);
        const auto code = [](std::string_view s) {
            return "<code>" + QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())) + "</code>";
        };
        for (std::string_view k : ScriptKeywords()) QVERIFY2(doc.contains(code(k)), k.data());
        // The menus' wave types, plot modes and palettes by their menu texts and script names.
        for (std::span<const ChoiceNames> choices :
             {std::span<const ChoiceNames>(kWaveKindNames), std::span<const ChoiceNames>(kPlotKindNames),
              std::span<const ChoiceNames>(kPaletteKindNames)})
            for (const ChoiceNames& c : choices) {
                const QString menu = QString::fromUtf8(c.menu.data(), static_cast<qsizetype>(c.menu.size()));
                // The & that marks a shortcut letter in a menu text does not appear in the
                // document. It is removed from a copy, because remove() changes the string it is
                // called on and the original is still wanted for the message.
                QVERIFY2(doc.contains(QString(menu).remove('&')), qPrintable(menu));
                // A choice with an empty script name cannot be named in a script, so only its menu
                // text is required.
                if (!c.script.empty()) QVERIFY2(doc.contains(code(c.script)), c.script.data());
            }
        for (const Accelerator& a : kAccelerators) QVERIFY(doc.contains(QString("Alt+") + a.letter));

        // Every menu item and every button of the main window, by its text.
        const auto shown = [](QString text) { return text.remove('&').section('\t', 0, 0); };
        for (const MenuEntry& e : MainMenuTable()) {
            // Entries without a text have nothing to look up. For the rest, the & and anything
            // after a tab, where a menu text keeps its shortcut, are cut off before the search.
            const QString text = MenuEntryText(e);
            if (!text.isEmpty()) QVERIFY2(doc.contains(shown(text)), qPrintable(text));
        }
        // The window is built but never shown; its buttons exist as children as soon as the
        // constructor has run.
        MainWindow window(p, qtHost, Units(), 1u);
        const QList<MyButton*> buttons = window.findChildren<MyButton*>();
        // A lower bound on the number of buttons keeps the loop below from passing merely because
        // none were found.
        QVERIFY(buttons.size() >= 12);
        for (const MyButton* b : buttons) QVERIFY2(doc.contains(shown(b->Text())), qPrintable(b->Text()));
    }
};

// The macro supplies main() with a full application object, which widgets need. The generated code
// is included after it because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
