// The help window: the program's help document (doc/help.html, compiled in) in a
// browser window of its own, opened at its index. There is one; asking again shows it,
// back at the index.
#pragma once
#include <QWidget>

class QTextBrowser;

namespace pixloom::shell {

class HelpViewer final : public QWidget {
    Q_OBJECT
public:
    // The resource the document is compiled into.
    static constexpr const char* kDocument = "qrc:/help/help.html";

    // The document's text.
    static QString Document();

    static HelpViewer* Show(QWidget* parent);
    // The open viewer, or nullptr.
    static HelpViewer* Current();

    QTextBrowser* Browser() const { return browser_; }
    void GoToIndex();

private:
    explicit HelpViewer(QWidget* parent);
    QTextBrowser* browser_;
};

}  // namespace pixloom::shell
