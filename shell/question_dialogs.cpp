/*
 * Lays out four fixed-size question dialogs on a shared base and keeps each answer as plain
 * strings or an int. A derived constructor places its controls in dialog units, calls Finish to
 * wire Okay and Cancel, and then sets any starting texts and the focus. Okay, or Enter outside a
 * button, leads to the dialog's OnOkay, which stores the answer in members before it accepts, so
 * the answer can be read once the dialog has closed. Cancel rejects and leaves those members at
 * their initial values.
 */
#include "shell/question_dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QValidator>

#include "base/number_text.h"
#include "shell/window_placement.h"

namespace pixloom::shell {
namespace {

constexpr const char* kIdProperty = "controlId";

// Typing stops where the text would no longer fit a limit in bytes, so that the name
// shown is the name stored.
class ByteLimit final : public QValidator {
public:
    ByteLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
    State validate(QString& input, int&) const override {
        // Counts UTF-8 bytes, not characters: at a limit of 29, fourteen two-byte letters (28
        // bytes) leave room for one ASCII letter but not for another two-byte one. Invalid makes
        // the field refuse the keystroke or paste.
        return input.toUtf8().size() <= limit_ ? Acceptable : Invalid;
    }

private:
    int limit_;
};

// The length is passed along because a string_view need not end in a zero byte.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Searches nested children too. A widget without the property reads as 0, so only a nonzero id
// picks out a control.
QWidget* DialogControl(const QWidget* dialog, int id) {
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property(kIdProperty).toInt() == id) return w;
    return nullptr;
}

std::string FieldText(const QLineEdit& field, int limit) {
    const QString text = field.text();
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so the cut cannot fall between its halves.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const std::string character = text.mid(i, n).toStdString();
        // Stops at the first character that does not fit, even if a later, shorter one would: with
        // a limit of 4, "abü€c" gives "abü" (1 + 1 + 2 bytes), without the c.
        if (out.size() + character.size() > static_cast<size_t>(limit)) break;
        out += character;
        i += n;
    }
    return out;
}

int QuestionDialog::CaptionWidth(const QString& caption) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics m(bold);
    // The room is eight line heights: a caption 200 pixels wide in a font 17 high needs 200 + 136
    // = 336.
    return m.horizontalAdvance(caption) + 8 * m.height();
}

QuestionDialog::QuestionDialog(QWidget* parent, const QString& caption, QRect unitsRect)
    : QDialog(parent), units_(DialogBaseUnits(QApplication::font())) {
    // A caption with a close box and a fixed frame: no minimise or maximise boxes.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    setFixedSize(std::max(units_.X(unitsRect.width()), CaptionWidth(caption)), units_.Y(unitsRect.height()));
    // Only remembered here: the owner may still move, so showEvent adds its position at the time
    // of showing.
    place_ = QPoint(units_.X(unitsRect.x()), units_.Y(unitsRect.y()));
}

// Defined in this file, so only code here can instantiate it for a new control type; dialogs
// elsewhere go through the Add functions.
template <class W>
W* QuestionDialog::Place(W* control, int id, int x, int y, int width, int height) {
    control->setGeometry(units_.Rect(x, y, width, height));
    if (id != 0) {
        control->setProperty(kIdProperty, id);
        control->setObjectName(QString::number(id));
    }
    return control;
}

QLabel* QuestionDialog::AddStatic(const QString& text, Qt::Alignment alignment, int x, int y, int width,
                                  int height) {
    auto* label = Place(new QLabel(text, this), 0, x, y, width, height);
    label->setAlignment(alignment | Qt::AlignTop);
    // A text wider than its box in this font grows away from the edge it is aligned to
    // rather than being cut.
    QRect box = label->geometry();
    const int extra = label->sizeHint().width() - box.width();
    if (extra > 0) {
        // A box at left 20, 40 wide, with a text of 55 (extra 15) becomes left 5 for right
        // alignment, its right edge unmoved, or 55 wide from left 20 otherwise. The left edge
        // stops at 0, the dialog's own edge.
        if (alignment & Qt::AlignRight)
            box.setLeft(std::max(0, box.left() - extra));
        else
            box.setWidth(box.width() + extra);
        label->setGeometry(box);
    }
    return label;
}

QLineEdit* QuestionDialog::AddField(int id, int x, int y, int width, int height) {
    auto* field = Place(new QLineEdit(this), id, x, y, width, height);
    field->setFocusPolicy(Qt::StrongFocus);
    return field;
}

// Lists are no tab stops: they are reached with the pointer.
QListWidget* QuestionDialog::AddList(int id, const std::vector<std::string>& names, int x, int y, int width,
                                     int height) {
    auto* list = Place(new QListWidget(this), id, x, y, width, height);
    list->setFocusPolicy(Qt::ClickFocus);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows keep the order of names. The dialogs hand back a row's text, not its index, so equal
    // names cannot be told apart by the caller.
    list->setSortingEnabled(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const std::string& name : names) list->addItem(Text(name));
    return list;
}

QPushButton* QuestionDialog::AddButton(int id, const char* text, int x, int y, int width, int height) {
    auto* button = Place(new QPushButton(QString::fromUtf8(text), this), id, x, y, width, height);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Call this once per dialog: a second call would connect Okay again and run OnOkay twice for one
// click. OnOkay is looked up at the click, so the derived class's version runs.
void QuestionDialog::Finish(QPushButton* okay, QPushButton* cancel, bool okayIsDefault) {
    okay->setDefault(okayIsDefault);
    connect(okay, &QPushButton::clicked, this, [this] { OnOkay(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Enter is Okay wherever the focus is, but on a button, which it presses; with no
// default button the dialog says nothing itself.
void QuestionDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        // Called directly, so Enter works without a default button. The event must stop here:
        // QDialog's handler would click a default Okay as well and run OnOkay a second time.
        OnOkay();
        return;
    }
    // Other keys keep QDialog's meaning, such as Esc for reject.
    QDialog::keyPressEvent(event);
}

void QuestionDialog::showEvent(QShowEvent* event) {
    // The owner's client area: below a main window's menu bar.
    QWidget* owner = parentWidget();
    if (auto* main = qobject_cast<QMainWindow*>(owner); main && main->centralWidget())
        owner = main->centralWidget();
    // Must come before QDialog::showEvent, which positions a dialog itself unless it has already
    // been moved. With the owner's client area at (300, 200) and place_ (150, 90), the frame goes
    // to (450, 290), or to the nearest point that keeps the title bar on the screen. Without an
    // owner the placing is left to QDialog.
    if (owner) PlaceWindow(*this, owner->mapToGlobal(QPoint(0, 0)) + place_, FrameOf(this, owner->window()));
    QDialog::showEvent(event);
}

ChooseSetDialog::ChooseSetDialog(QWidget* parent, const std::vector<std::string>& names)
    : QuestionDialog(parent, "Choose Parameters to Load", {96, 52, 170, 124}) {
    list_ = AddList(101, names, 10, 18, 88, 95);
    AddStatic("Available Functions", Qt::AlignLeft, 10, 9, 87, 8);
    QPushButton* okay = AddButton(kIdOkay, "&Okay", 116, 17, 45, 12);
    QPushButton* cancel = AddButton(kIdCancel, "&Cancel", 116, 34, 45, 12);
    Finish(okay, cancel, false);
    // Takes the text of the row that was hit, without going through the selection as OnOkay does.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        chosen_ = item->text().toStdString();
        accept();
    });
    okay->setFocus();
}

void ChooseSetDialog::OnOkay() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // Nothing is stored on this path: chosen_ stays empty, and the dialog's result code says that
    // no row was chosen.
    if (selected.isEmpty()) {
        reject();
        return;
    }
    chosen_ = selected.front()->text().toStdString();
    accept();
}

SaveSetDialog::SaveSetDialog(QWidget* parent, const std::vector<std::string>& names)
    : QuestionDialog(parent, "Enter Name to Save Parameters Under", {96, 52, 170, 145}) {
    // Created before the list and the buttons because Tab follows the order of creation: name,
    // Okay, Cancel. The list is skipped by its focus policy.
    name_ = AddField(102, 34, 119, 65, 12);
    // The field does not take ownership of a validator; making the field its parent is what
    // deletes it.
    name_->setValidator(new ByteLimit(kNameLimit, name_));
    list_ = AddList(101, names, 10, 18, 88, 95);
    QPushButton* okay = AddButton(kIdOkay, "&Okay", 116, 17, 45, 12);
    QPushButton* cancel = AddButton(kIdCancel, "&Cancel", 116, 34, 45, 12);
    AddStatic("Available Functions", Qt::AlignLeft, 10, 9, 87, 8);
    AddStatic("Name", Qt::AlignLeft, 10, 121, 21, 8);
    Finish(okay, cancel, false);
    // Losing the selection leaves the field alone, so a typed name is not wiped.
    const auto copyRow = [this] {
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        if (!selected.isEmpty()) name_->setText(selected.front()->text());
    };
    // Both signals are needed. The selection signal covers a row reached by keyboard or a first
    // click; the click signal covers a click on the row already selected, which restores its name
    // after the field was edited. A click on a new row may copy the same name twice, without
    // effect.
    connect(list_, &QListWidget::itemSelectionChanged, this, copyRow);
    connect(list_, &QListWidget::itemClicked, this, copyRow);
    name_->setFocus();
}

void SaveSetDialog::OnOkay() {
    // Reading through FieldText applies the limit to a name copied from a row as well as to a
    // typed one.
    chosen_ = FieldText(*name_, kNameLimit);
    accept();
}

ImageAttributesDialog::ImageAttributesDialog(QWidget* parent, int width, int height)
    : QuestionDialog(parent, "Image Attributes", {96, 74, 177, 51}) {
    AddStatic("Image Width", Qt::AlignRight, 8, 12, 44, 8);
    widthField_ = AddField(101, 54, 10, 32, 12);
    AddStatic("Image Height", Qt::AlignRight, 8, 30, 44, 8);
    heightField_ = AddField(102, 54, 28, 32, 12);
    QPushButton* okay = AddButton(kIdOkay, "&Okay", 122, 7, 40, 12);
    QPushButton* cancel = AddButton(kIdCancel, "&Cancel", 122, 27, 40, 12);
    Finish(okay, cancel, true);
    widthField_->setText(QString::number(width));
    heightField_->setText(QString::number(height));
    widthField_->setFocus();
    // With the old width selected, the first digit typed replaces it.
    widthField_->selectAll();
}

// The texts are neither converted nor checked: an empty field or "abc" is accepted and handed on
// as it stands. The fields have no typing limit, so the cut happens here; of 25 digits the first
// 19 remain.
void ImageAttributesDialog::OnOkay() {
    width_ = FieldText(*widthField_, kTextLimit);
    height_ = FieldText(*heightField_, kTextLimit);
    accept();
}

ValueInputDialog::ValueInputDialog(QWidget* parent, std::string_view question, std::string_view prompt,
                                   int value)
    : QuestionDialog(parent, Text(question), {105, 81, 117, 51}) {
    field_ = AddField(101, 34, 9, 53, 12);
    QPushButton* okay = AddButton(kIdOkay, "&Okay", 10, 31, 40, 12);
    QPushButton* cancel = AddButton(kIdCancel, "&Cancel", 66, 31, 40, 12);
    // The prompt's box is narrow and right-aligned, so a long prompt grows leftwards, away from
    // the field, as far as the dialog's edge.
    AddStatic(prompt.empty() ? QString("Value") : Text(prompt), Qt::AlignRight, 9, 11, 21, 8);
    Finish(okay, cancel, true);
    field_->setText(QString::number(value));
    field_->setFocus();
    field_->selectAll();
}

// The text is cut to 19 bytes before it is converted. After Cancel value_ is still 0, the same as
// an entered 0, so the result code has to tell the two apart.
void ValueInputDialog::OnOkay() {
    value_ = ParseInteger(FieldText(*field_, kTextLimit));
    accept();
}

}  // namespace pixloom::shell
