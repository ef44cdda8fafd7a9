// Which window the program's message boxes stand over while a window of its own does
// some work: the palette editor's file questions and errors over the editor, whichever
// window the platform counts as active once a file dialog has closed.
#pragma once
#include <QPointer>
#include <QWidget>

namespace pixloom::shell {

class MessageOwner {
public:
    explicit MessageOwner(QWidget* owner) : previous_(Current()) { Current() = owner; }
    ~MessageOwner() { Current() = previous_; }
    MessageOwner(const MessageOwner&) = delete;
    MessageOwner& operator=(const MessageOwner&) = delete;

    // The owner named by the innermost MessageOwner alive, or nullptr.
    static QWidget* Owner() { return Current().data(); }

private:
    static QPointer<QWidget>& Current() {
        static QPointer<QWidget> owner;
        return owner;
    }
    QPointer<QWidget> previous_;
};

}  // namespace pixloom::shell
