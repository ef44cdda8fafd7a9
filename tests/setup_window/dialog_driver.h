// Drives the setup's modal dialogs and message boxes from a test: each window that shows
// itself is matched against the next expected step (its title, and whether it is a
// message box) and handed to that step's action from the window's own event loop.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

#include "install/dialog_units.h"

class DialogDriver : public QObject {
public:
    using Action = std::function<void(QDialog*)>;
    struct Seen {
        QString title, text;  // text: a message box's
        bool messageBox;
        QString owner;  // the title of the window it stands in front of
    };

    DialogDriver() { qApp->installEventFilter(this); }
    ~DialogDriver() override { qApp->removeEventFilter(this); }

    DialogDriver& Dialog(const QString& title, Action act = {}) {
        steps_.push_back({title, false, {}, std::move(act)});
        return *this;
    }
    // A message box answered with button; text, when given, must be its text.
    DialogDriver& Box(const QString& title, QMessageBox::StandardButton button, const QString& text = {}) {
        steps_.push_back({title, true, text, [button](QDialog* d) {
                              if (auto* box = qobject_cast<QMessageBox*>(d)) box->button(button)->click();
                          }});
        return *this;
    }

    bool Done() const { return steps_.empty() && problems_.isEmpty(); }
    const QStringList& Problems() const { return problems_; }
    const std::vector<Seen>& Shown() const { return shown_; }
    QString Report() const {
        QStringList lines = problems_;
        for (const auto& s : steps_) lines << "not shown: " + s.title;
        return lines.join('\n');
    }

    // Helpers for actions.
    static void SetText(QDialog* d, int id, const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(install::ControlById(d, id))) edit->setText(text);
    }
    static void Click(QDialog* d, int id) {
        if (auto* button = qobject_cast<QAbstractButton*>(install::ControlById(d, id))) button->click();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(object);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow() &&
            !dialog->property("driven").toBool()) {
            dialog->setProperty("driven", true);
            QPointer<QDialog> p(dialog);
            QTimer::singleShot(0, this, [this, p] {
                if (p) Handle(p);
            });
        }
        return false;
    }

private:
    struct Step {
        QString title;
        bool messageBox;
        QString text;
        Action act;
    };

    void Handle(QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        QWidget* owner = d->parentWidget();
        shown_.push_back({d->windowTitle(), box ? box->text() : QString(), box != nullptr,
                          owner ? owner->window()->windowTitle() : QString()});
        const QString what =
            (box ? "box \"" : "dialog \"") + d->windowTitle() + "\"" + (box ? ": " + box->text() : QString());
        if (steps_.empty() || steps_.front().title != d->windowTitle() ||
            steps_.front().messageBox != (box != nullptr) ||
            (!steps_.front().text.isEmpty() && box && box->text() != steps_.front().text)) {
            problems_ << "unexpected " + what +
                             (steps_.empty() ? QString() : " instead of " + steps_.front().title);
            Dismiss(d);
            return;
        }
        const Step step = steps_.front();
        steps_.pop_front();
        if (step.act) step.act(d);
    }

    // Gets an unexpected window out of the way so that the test ends.
    static void Dismiss(QDialog* d) {
        if (auto* box = qobject_cast<QMessageBox*>(d)) {
            box->button(box->buttons().size() > 1 ? QMessageBox::Cancel : QMessageBox::Ok)->click();
            return;
        }
        d->done(QDialog::Rejected);
    }

    std::deque<Step> steps_;
    QStringList problems_;
    std::vector<Seen> shown_;
};
