// The owner-drawn push button of the main window and of the modules' panels: a
// light-grey face with a two-line raised edge, or a one-line sunken one while held,
// inside a one-pixel black border. A completed click (press and release inside) posts
// the button's command id.
#pragma once
#include <QString>
#include <QWidget>

class QPainter;

namespace pixloom::shell {

// Draws a button face into (x, y)-(x + w, y + h), both ends included, as pressed or
// raised, with the text centred and "&" marking the underlined letter.
void DrawMyButtonFace(QPainter& painter, int x, int y, int w, int h, const QString& text, bool pressed);

class MyButton : public QWidget {
    Q_OBJECT
public:
    // The text is drawn up to its 79th character.
    MyButton(const QString& text, int id, QWidget* parent);
    int Id() const { return id_; }
    const QString& Text() const { return text_; }
    bool Pressed() const;

Q_SIGNALS:
    // A completed click; connected queued, as a posted command.
    void Command(int id);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString text_;
    int id_;
};

}  // namespace pixloom::shell
