// The function list: the 31 rows in their order, owner-drawn. Header rows are dark
// blue, the selected row dark red with white text; every row is 2Y high and a focus
// change alone draws nothing. The main window's keys pressed in it are the window's.
#pragma once
#include <QListWidget>

namespace pixloom::shell {

class FunctionListView : public QListWidget {
    Q_OBJECT
public:
    FunctionListView(int rowHeight, QWidget* parent);
    // Shows row selected without counting as the user's selection.
    void ShowSelected(int row);

Q_SIGNALS:
    // The user selected another row.
    void RowChosen(int row);
    // A key of the main window's own (Tab, Shift, Esc, U, F1) pressed or released here,
    // as a code of KeyCode: the list does not keep it.
    void WindowKey(int code, bool down);

protected:
    bool event(QEvent* e) override;
    // The rows look the same in an active window and in one that is not: the window's
    // activation coming and going (at every generation) repaints none of them.
    bool viewportEvent(QEvent* e) override;
};

}  // namespace pixloom::shell
