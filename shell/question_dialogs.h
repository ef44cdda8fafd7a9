// The program's four small question dialogs: choose a stored set, name a set to store,
// the image size, and one number. Each is laid out in dialog units of the application
// font; every control that has an id carries it in the property "controlId" (Okay 1,
// Cancel 2, lists and fields 101 and 102), so tests and the callers find them by id.
#pragma once
#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dialog_units.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pixloom::shell {

inline constexpr int kIdOkay = 1;
inline constexpr int kIdCancel = 2;

// The control of a dialog with the given id, or nullptr.
QWidget* DialogControl(const QWidget* dialog, int id);

// Text read back from a field: at most limit bytes of UTF-8, cut before a character
// that does not fit whole.
std::string FieldText(const QLineEdit& field, int limit);

// What the four have in common: a fixed client size and place in dialog units (the
// place relative to the owner's client area), Okay and Cancel buttons.
class QuestionDialog : public QDialog {
    Q_OBJECT
public:
    const DialogUnits& Units() const { return units_; }
    // The width a window manager needs to show a caption whole: the text in the bold
    // title font, and room on both sides of it (a centred caption) for the icon and
    // the boxes. A dialog whose template is narrower is made this wide; its controls
    // keep their places.
    static int CaptionWidth(const QString& caption);

protected:
    QuestionDialog(QWidget* parent, const QString& caption, QRect unitsRect);
    // Places a control at its rectangle in dialog units and gives it its id (0: none).
    template <class W>
    W* Place(W* control, int id, int x, int y, int width, int height);
    QLabel* AddStatic(const QString& text, Qt::Alignment alignment, int x, int y, int width, int height);
    QLineEdit* AddField(int id, int x, int y, int width, int height);
    QListWidget* AddList(int id, const std::vector<std::string>& names, int x, int y, int width, int height);
    QPushButton* AddButton(int id, const char* text, int x, int y, int width, int height);
    // Connects Okay to OnOkay and Cancel to reject; Okay is drawn as the default button
    // or not (Enter is Okay either way).
    void Finish(QPushButton* okay, QPushButton* cancel, bool okayIsDefault);
    virtual void OnOkay() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    DialogUnits units_;
    QPoint place_;
};

// "Choose Parameters to Load": Okay with a row, or a double click on one, chooses it;
// Okay without a row counts as Cancel.
class ChooseSetDialog final : public QuestionDialog {
    Q_OBJECT
public:
    ChooseSetDialog(QWidget* parent, const std::vector<std::string>& names);
    const std::string& Chosen() const { return chosen_; }

private:
    void OnOkay() override;
    QListWidget* list_;
    std::string chosen_;
};

// "Enter Name to Save Parameters Under": a row picked copies its name into the field;
// Okay gives the field's text (at most 29 bytes, whole characters), empty included.
class SaveSetDialog final : public QuestionDialog {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 29;
    SaveSetDialog(QWidget* parent, const std::vector<std::string>& names);
    const std::string& Chosen() const { return chosen_; }

private:
    void OnOkay() override;
    QLineEdit* name_;
    QListWidget* list_;
    std::string chosen_;
};

// "Image Attributes": width and height as texts (at most 19 characters each).
class ImageAttributesDialog final : public QuestionDialog {
    Q_OBJECT
public:
    static constexpr int kTextLimit = 19;
    ImageAttributesDialog(QWidget* parent, int width, int height);
    const std::string& WidthText() const { return width_; }
    const std::string& HeightText() const { return height_; }

private:
    void OnOkay() override;
    QLineEdit* widthField_;
    QLineEdit* heightField_;
    std::string width_, height_;
};

// "Value Input", captioned with the question: one number (at most 19 characters read,
// converted as an optional sign and digits; anything else gives 0).
class ValueInputDialog final : public QuestionDialog {
    Q_OBJECT
public:
    static constexpr int kTextLimit = 19;
    ValueInputDialog(QWidget* parent, std::string_view question, std::string_view prompt, int value);
    int Value() const { return value_; }

private:
    void OnOkay() override;
    QLineEdit* field_;
    int value_ = 0;
};

}  // namespace pixloom::shell
