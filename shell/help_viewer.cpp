/*
 * Shows the compiled-in help document in one shared browser window. Show builds the window if none
 * is open, sends it back to the index and brings it to the front. Closing the window deletes it,
 * which empties the QPointer kept by Open, so the next Show builds a new one. The resource must be
 * registered before it is read, so the constructor and Document both see to that first.
 */
#include "shell/help_viewer.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/dialog_units.h"
#include "shell/window_placement.h"

// The document lives in a static library: its resource is registered by hand.
static void RegisterHelpDocument() {
    // The initialiser of the static runs once, however often this is called. The function stands
    // outside the namespaces because Q_INIT_RESOURCE cannot be used inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)registered;
}

namespace pixloom::shell {
namespace {

QPointer<HelpViewer>& Open() {
    static QPointer<HelpViewer> viewer;
    return viewer;
}

}  // namespace

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    RegisterHelpDocument();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Pixloom Help");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("helpBrowser");
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    const DialogUnits u = DialogBaseUnits(QApplication::font());
    // No larger than the screen holds, frame included, and centred on it.
    const QMargins frame = FrameOf(nullptr, parent ? parent->window() : nullptr);
    resize(QSize(u.X(4 * 90), u.Y(8 * 34)).boundedTo(ClientRoom(AvailableArea(parent), frame)));
    PlaceWindow(*this, std::nullopt, frame);
    browser_->setSource(QUrl(kDocument));
}

QString HelpViewer::Document() {
    RegisterHelpDocument();
    QFile file(":/help/help.html");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

HelpViewer* HelpViewer::Current() { return Open().data(); }

HelpViewer* HelpViewer::Show(QWidget* parent) {
    if (!Open()) Open() = new HelpViewer(parent);
    HelpViewer* viewer = Open().data();
    viewer->GoToIndex();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

void HelpViewer::GoToIndex() {
    browser_->setSource(QUrl(kDocument));
    browser_->scrollToAnchor("index");
}

}  // namespace pixloom::shell
